/*
 * Loads, derives, draws and reads back images through SDL, naming each by an integer handle that
 * indexes one table. Blend, brightness and filter settings are shared state: a setter changes them
 * for the draws that follow, and the Prepare functions copy them onto the texture or renderer just
 * before each draw. Off-screen targets hold premultiplied pixels and loaded pictures straight
 * ones, so the two are prepared differently. StartImages needs a live renderer and comes before
 * any loading; StopImages ends the life of every handle.
 */
#include "kit/image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "kit/image_internal.h"
#include "kit/internal.h"
#include "kit/log.h"
#include "kit/regular_file.h"

namespace kit {
namespace {

struct ImageEntry {
  SDL_Texture* texture = nullptr;
  SDL_Rect source{};   // the part of the texture this handle draws
  bool owner = false;  // destroys the texture at shutdown; derived images share it
  bool target = false; // an off-screen draw target: its pixels are premultiplied
};

// Index = handle; slot 0 stays empty so that 0 is never a valid handle.
std::vector<ImageEntry> images(1);

// These settings stay in force until the next setter call or StartImages, so a caller that changes
// them for one draw has to put them back itself.
int blendMode = kBlendNone;
int blendParameter = 255;
int brightR = 255, brightG = 255, brightB = 255;
bool bilinear = false;

bool softwareRenderer = false;
// Blend mode for premultiplied pixels, where the renderer knows it; otherwise
// targets are composed on the CPU (the software renderer has no custom modes).
SDL_BlendMode premultipliedMode = SDL_BLENDMODE_INVALID;

int Clamp255(int v) { return std::clamp(v, 0, 255); }
// Multiplies two 0..255 levels as if 255 were 1.0, rounding to nearest: 190 and 220 give (41800 +
// 127) / 255 = 164, where plain division would give 163. Both inputs must already lie in 0..255,
// or the cast to Uint8 wraps.
Uint8 Scale255(int a, int b) { return static_cast<Uint8>((a * b + 127) / 255); }

// Turns a handle into its entry, or null for 0, negative and out-of-range handles, which is why
// drawing with a failed load's -1 is harmless. The pointer leads into the vector and is only good
// until the next AddEntry.
const ImageEntry* Find(int handle) {
  if (handle <= 0 || handle >= static_cast<int>(images.size())) return nullptr;
  const ImageEntry& entry = images[static_cast<std::size_t>(handle)];
  return entry.texture ? &entry : nullptr;
}

// Handles are handed out in rising order and not reused before the table is reset, so a handle
// held by a caller keeps meaning the same image.
int AddEntry(const ImageEntry& entry) {
  images.push_back(entry);
  return static_cast<int>(images.size()) - 1;
}

// The blend parameter counts only in alpha mode; in any other mode drawing is fully opaque
// whatever parameter was set.
int OpacityNow() { return blendMode == kBlendAlpha ? blendParameter : 255; }

SDL_ScaleMode ScaleModeNow() { return bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }

// Premultiplied pixels need their colour scaled by the opacity as well.
void PreparePremultiplied(SDL_Texture* texture, bool transparent) {
  const int opacity = OpacityNow();
  SDL_SetTextureScaleMode(texture, ScaleModeNow());
  // At full brightness and opacity 128, colour and alpha are both scaled by 128. Scaling alpha
  // alone would add the layer's colour at full strength and make it glow as it fades.
  SDL_SetTextureColorMod(texture, Scale255(brightR, opacity), Scale255(brightG, opacity),
                         Scale255(brightB, opacity));
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(opacity));
  if (!transparent) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  } else if (premultipliedMode != SDL_BLENDMODE_INVALID) {
    SDL_SetTextureBlendMode(texture, premultipliedMode);
  } else {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);  // close enough for scaled copies
  }
}

void Prepare(const ImageEntry& entry, bool transparent) {
  if (entry.target) {
    // Blending straight pictures onto a cleared target leaves colours already multiplied by their
    // coverage. Multiplying by alpha again, as the straight path does, would darken soft edges.
    PreparePremultiplied(entry.texture, transparent);
  } else {
    internal::PrepareStraightTexture(entry.texture, transparent);
  }
}

// Lays an off-screen target over the current draw target at (x, y), unscaled,
// with premultiplied "over" arithmetic, for renderers without a blend mode for it.
// Returns false when it cannot (drawing straight to the window).
bool ComposeOnCpu(const ImageEntry& entry, int x, int y) {
  SDL_Renderer* renderer = internal::Renderer();
  SDL_Texture* destination = SDL_GetRenderTarget(renderer);
  if (!destination) return false;
  int dw = 0, dh = 0;
  SDL_QueryTexture(destination, nullptr, nullptr, &dw, &dh);
  SDL_Rect area{x, y, entry.source.w, entry.source.h};
  const SDL_Rect bounds{0, 0, dw, dh};
  SDL_Rect clip;
  // No overlap counts as done: returning false would send DrawImage on to its ordinary copy for
  // nothing.
  if (!SDL_IntersectRect(&area, &bounds, &clip)) return true;
  // Shifts the visible area back into the layer's own pixels. With x = -10 the clip starts at 0,
  // so reading starts 10 pixels into the source.
  const SDL_Rect from{entry.source.x + clip.x - x, entry.source.y + clip.y - y, clip.w, clip.h};

  // Kept between frames: a fresh 2 MB buffer each time costs more than the blending.
  static std::vector<Uint32> layer, under;
  // The buffer only grows. Rows are packed clip.w apart, so whatever an earlier, larger call left
  // beyond the current area is not read.
  if (layer.size() < static_cast<std::size_t>(clip.w) * clip.h) {
    layer.resize(static_cast<std::size_t>(clip.w) * clip.h);
  }
  // SDL reads pixels from the current render target, so the layer has to be selected for the read.
  // The destination must be back in place before the bands below are read from it.
  SDL_SetRenderTarget(renderer, entry.texture);
  SDL_RenderReadPixels(renderer, &from, SDL_PIXELFORMAT_ARGB8888, layer.data(), clip.w * 4);
  SDL_SetRenderTarget(renderer, destination);

  const int opacity = OpacityNow();
  const int mulR = Scale255(brightR, opacity), mulG = Scale255(brightG, opacity),
            mulB = Scale255(brightB, opacity);
  auto rowHasInk = [&](int row) {
    const Uint32* p = layer.data() + static_cast<std::size_t>(row) * clip.w;
    // A premultiplied pixel of 0 neither adds colour nor hides what lies beneath, so a row made of
    // them can be skipped whole.
    return std::any_of(p, p + clip.w, [](Uint32 v) { return v != 0; });
  };
  // Layers are mostly empty: only runs of rows holding anything are touched.
  for (int firstRow = 0; firstRow < clip.h; ++firstRow) {
    if (!rowHasInk(firstRow)) continue;
    int endRow = firstRow + 1;
    while (endRow < clip.h && rowHasInk(endRow)) ++endRow;
    const SDL_Rect band{clip.x, clip.y + firstRow, clip.w, endRow - firstRow};
    if (under.size() < static_cast<std::size_t>(band.w) * band.h) {
      under.resize(static_cast<std::size_t>(band.w) * band.h);
    }
    // The existing pixels are fetched because the blend happens in memory and the whole band is
    // written back, untouched pixels included.
    SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_ARGB8888, under.data(), band.w * 4);
    for (int row = 0; row < band.h; ++row) {
      const Uint32* src = layer.data() + static_cast<std::size_t>(row + firstRow) * clip.w;
      Uint32* dst = under.data() + static_cast<std::size_t>(row) * band.w;
      for (int col = 0; col < band.w; ++col) {
        const Uint32 s = src[col];
        if (s == 0) continue;
        // Premultiplied over: the source plus the destination scaled by what the source leaves
        // uncovered. At full opacity and brightness, 0x80800000 over 0xFF0000FF gives sa = 128 and
        // keep = 127, so red is 128, blue 127 and alpha 255: 0xFF80007F.
        const int sa = Scale255(static_cast<int>(s >> 24), opacity);
        const Uint32 d = dst[col];
        const int keep = 255 - sa;
        auto channel = [&](int shift, int mul) {
          const int sc = Scale255(static_cast<int>((s >> shift) & 255u), mul);
          const int dc = Scale255(static_cast<int>((d >> shift) & 255u), keep);
          // The two terms are rounded separately and may add up to more than 255; without the cap
          // the excess would carry into the neighbouring channel.
          return static_cast<Uint32>(std::min(255, sc + dc)) << shift;
        };
        const int outA = std::min(255, sa + Scale255(static_cast<int>(d >> 24), keep));
        dst[col] = (static_cast<Uint32>(outA) << 24) | channel(16, mulR) | channel(8, mulG) |
                   channel(0, mulB);
      }
    }
    SDL_UpdateTexture(destination, &band, under.data(), band.w * 4);
    // endRow is either past the end or a row just found empty, so the loop's own increment may
    // step over it.
    firstRow = endRow;
  }
  return true;
}

void Copy(const ImageEntry& entry, const SDL_FRect& dest, bool transparent) {
  Prepare(entry, transparent);
  SDL_RenderCopyF(internal::Renderer(), entry.texture, &entry.source, &dest);
}

void CopyEx(const ImageEntry& entry, const SDL_Rect& source, const SDL_FRect& dest, double degrees,
            const SDL_FPoint* centre, bool mirrored, bool transparent) {
  // The source rectangle is passed separately because DrawImagePart draws less than the entry's
  // whole area. A null centre makes SDL turn the picture about the middle of dest.
  Prepare(entry, transparent);
  SDL_RenderCopyExF(internal::Renderer(), entry.texture, &source, &dest, degrees, centre,
                    mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// Rejects PNGs whose header announces a picture too large to be one of ours,
// before the decoder allocates for it. Leaves the stream at its start.
bool PngHeaderAcceptable(SDL_RWops* stream) {
  // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, then width at
  // byte 16 and height at byte 20, so 24 bytes are enough. A shorter file fails the check on got.
  unsigned char header[24] = {};
  const std::size_t got = SDL_RWread(stream, header, 1, sizeof header);
  // The decoder reads the same stream afterwards and needs to see the signature again.
  if (SDL_RWseek(stream, 0, RW_SEEK_SET) != 0) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got < sizeof header || !std::equal(kSignature, kSignature + 8, header)) return false;
  // PNG stores numbers with the high byte first: 00 00 02 80 is 640. Assembling the bytes by
  // shifts gives the same result on any processor.
  auto be32 = [&](int at) {
    return (static_cast<std::uint32_t>(header[at]) << 24) |
           (static_cast<std::uint32_t>(header[at + 1]) << 16) |
           (static_cast<std::uint32_t>(header[at + 2]) << 8) | header[at + 3];
  };
  const std::uint32_t width = be32(16), height = be32(20);
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace

namespace internal {

bool StartImages() {
  // Drops the old entries without destroying their textures, so StopImages has to come first if
  // any images are loaded. The slot kept here is the empty slot 0.
  images.assign(1, ImageEntry{});
  blendMode = kBlendNone;
  blendParameter = 255;
  brightR = brightG = brightB = 255;
  bilinear = false;
  IMG_Init(IMG_INIT_PNG);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(Renderer(), &info);
  softwareRenderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  premultipliedMode = SDL_BLENDMODE_INVALID;
  // Describes source + destination * (1 - source alpha), for colour and alpha alike. The usual
  // blend mode would multiply the source colour by its alpha a second time.
  const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  // Whether the renderer accepts the mode only shows when it is set on a texture, so a one-pixel
  // texture is made to try it. If either step fails, the mode stays invalid and DrawImage turns to
  // ComposeOnCpu.
  if (SDL_Texture* probe = SDL_CreateTexture(Renderer(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, 1, 1)) {
    if (SDL_SetTextureBlendMode(probe, mode) == 0) premultipliedMode = mode;
    SDL_DestroyTexture(probe);
  }
  return true;
}

// Derived images share their parent's texture, so only owners destroy it; otherwise a sheet would
// be freed once per cell. This must run while the renderer still exists, since its textures belong
// to it.
void StopImages() {
  for (ImageEntry& entry : images) {
    if (entry.owner && entry.texture) SDL_DestroyTexture(entry.texture);
  }
  images.assign(1, ImageEntry{});
  IMG_Quit();
}

// Sets up a texture with ordinary alpha, tinted by colour and brightness together. Colour 0xFF8000
// at full brightness gives the factors 255, 128 and 0. Opacity goes into alpha alone, because the
// blend itself multiplies the colour by it.
void PrepareStraightTexture(SDL_Texture* texture, bool transparent, int colour) {
  const int opacity = OpacityNow();
  SDL_SetTextureScaleMode(texture, ScaleModeNow());
  SDL_SetTextureColorMod(texture, Scale255(brightR, (colour >> 16) & 255),
                         Scale255(brightG, (colour >> 8) & 255), Scale255(brightB, colour & 255));
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(opacity));
  // "No blending" still keeps the picture's own transparency when asked to;
  // only an opaque copy ignores it.
  const bool blend = transparent || opacity < 255;
  SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

}  // namespace internal

// Gives a new handle, or -1 on failure. The file is opened, its header checked, decoded to a
// surface and copied to a texture, in that order, so an oversized picture is turned away before
// memory is spent on it.
int LoadImageFile(const std::string& path) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer) return -1;
  // Plain files only: a pipe or a device in res/ must not hold up the game.
  SDL_RWops* stream = internal::OpenRegularFileStream(path);
  if (!stream) { LogFailure("loading " + path, "missing, unreadable or not a plain file"); return -1; }
  if (!PngHeaderAcceptable(stream)) {
    SDL_RWclose(stream);
    LogFailure("loading " + path, "unreadable, not a PNG, or over 8192 pixels a side");
    return -1;
  }
  // The argument 1 hands the stream to SDL_image, which closes it on success and failure alike;
  // closing it here as well would free it twice.
  SDL_Surface* surface = IMG_LoadTyped_RW(stream, 1, "PNG");
  if (!surface) { LogFailure("decoding " + path, IMG_GetError()); return -1; }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  // The size has to be taken before the surface is freed.
  const SDL_Rect source{0, 0, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!texture) { LogFailure("making a texture of " + path, SDL_GetError()); return -1; }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return AddEntry(ImageEntry{texture, source, true, false});
}

// Makes a handle for a rectangle of an existing image without copying pixels. Coordinates count
// from the parent's own corner, so a cell can itself be cut further. An unknown parent or a
// rectangle reaching outside it gives -1.
int DeriveImage(int x, int y, int width, int height, int parent) {
  const ImageEntry* base = Find(parent);
  if (!base || width <= 0 || height <= 0 || x < 0 || y < 0) return -1;
  // Subtracting on the right avoids overflow that x + width could cause. In a parent 128 wide, a
  // cell of 64 may start at 64 but not at 65.
  if (x > base->source.w - width || y > base->source.h - height) return -1;
  // Copies the parent before AddEntry, which may move the table and leave base dangling. The copy
  // keeps the target flag, so a piece of a layer is still drawn as premultiplied.
  ImageEntry child = *base;
  child.source = SDL_Rect{base->source.x + x, base->source.y + y, width, height};
  child.owner = false;
  return AddEntry(child);
}

// On -1 width and height are left as they were, so callers must check the result before using
// them.
int GetImageSize(int image, int& width, int& height) {
  const ImageEntry* entry = Find(image);
  if (!entry) return -1;
  width = entry->source.w;
  height = entry->source.h;
  return 0;
}

void DrawImage(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = Find(image);
  if (!entry) return;
  // The CPU path serves only transparent copies of a target where the renderer refused the
  // premultiplied mode. If it reports false, the ordinary copy below takes over.
  if (entry->target && transparent && premultipliedMode == SDL_BLENDMODE_INVALID &&
      ComposeOnCpu(*entry, x, y)) {
    return;
  }
  Copy(*entry,
       SDL_FRect{static_cast<float>(x), static_cast<float>(y),
                 static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageAt(float x, float y, int image, bool transparent) {
  const ImageEntry* entry = Find(image);
  if (!entry) return;
  // The software renderer truncates toward zero, which would leave a one-pixel
  // overlap between tiles on either side of x = 0.
  if (softwareRenderer) {
    // Take 32-pixel tiles at -0.5 and 31.5: truncation puts them at 0 and 31, sharing column 31,
    // while floor puts them at -1 and 31, edge to edge.
    x = std::floor(x);
    y = std::floor(y);
  }
  Copy(*entry,
       SDL_FRect{x, y, static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent) {
  const ImageEntry* entry = Find(image);
  // Equal coordinates mean an empty area. The second corner is exclusive, so x1 = 10 and x2 = 20
  // cover ten columns.
  if (!entry || x1 == x2 || y1 == y2) return;
  const SDL_FRect dest{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                       static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1))};
  if (x2 > x1 && y2 > y1) {
    Copy(*entry, dest, transparent);
    return;
  }
  Prepare(*entry, transparent);
  // Corners given in reverse order mirror the picture: x1 = 100 and x2 = 60 fill 60 to 100 with
  // left and right swapped.
  const int flip = (x2 < x1 ? SDL_FLIP_HORIZONTAL : 0) | (y2 < y1 ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(internal::Renderer(), entry->texture, &entry->source, &dest, 0.0, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

void DrawImageMirrored(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = Find(image);
  if (!entry) return;
  const SDL_FRect dest{static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)};
  CopyEx(*entry, entry->source, dest, 0.0, nullptr, true, transparent);
}

void DrawImagePart(int destX, int destY, int srcX, int srcY, int width, int height, int image,
                   bool transparent, bool mirrored) {
  const ImageEntry* entry = Find(image);
  if (!entry || width <= 0 || height <= 0) return;
  const SDL_Rect asked{srcX, srcY, width, height};
  const SDL_Rect whole{0, 0, entry->source.w, entry->source.h};
  SDL_Rect part;
  // Clipping to the handle's own area keeps neighbouring cells of the same sheet from showing when
  // more is asked for than the cell holds.
  if (!SDL_IntersectRect(&asked, &whole, &part)) return;
  // Mirrored, the right edge of what was asked lands on the left of the destination.
  const int offsetX = mirrored ? (asked.x + asked.w) - (part.x + part.w) : part.x - asked.x;
  // Asking for 32 pixels from srcX = 16 of an image 32 wide leaves 16 real ones. Unmirrored they
  // start at destX; mirrored they start at destX + 16, because the missing part comes first.
  const SDL_FRect dest{static_cast<float>(destX + offsetX),
                       static_cast<float>(destY + part.y - asked.y), static_cast<float>(part.w),
                       static_cast<float>(part.h)};
  const SDL_Rect source{entry->source.x + part.x, entry->source.y + part.y, part.w, part.h};
  CopyEx(*entry, source, dest, 0.0, nullptr, mirrored, transparent);
}

// Centres the scaled picture on (x, y) and turns it about that point. The angle is in radians and
// converted, since SDL takes degrees.
void DrawImageRotated(double x, double y, double scale, double angle, int image, bool transparent,
                      bool mirrored) {
  const ImageEntry* entry = Find(image);
  if (!entry) return;
  const double w = entry->source.w * scale, h = entry->source.h * scale;
  const SDL_FRect dest{static_cast<float>(x - w / 2), static_cast<float>(y - h / 2),
                       static_cast<float>(w), static_cast<float>(h)};
  CopyEx(*entry, entry->source, dest, angle * 180.0 / std::numbers::pi, nullptr, mirrored,
         transparent);
}

void DrawImageRotatedAbout(float x, float y, float pivotX, float pivotY, double scale, double angle,
                           int image, bool transparent, bool mirrored) {
  const ImageEntry* entry = Find(image);
  if (!entry) return;
  // The pivot is given in unscaled picture pixels and lands on (x, y). A pivot of 16 at scale 2
  // and x = 100 puts the left edge at 68. Mirrored or not, it is measured from the rectangle's
  // left edge.
  const float px = static_cast<float>(pivotX * scale), py = static_cast<float>(pivotY * scale);
  const SDL_FRect dest{x - px, y - py, static_cast<float>(entry->source.w * scale),
                       static_cast<float>(entry->source.h * scale)};
  const SDL_FPoint centre{px, py};
  CopyEx(*entry, entry->source, dest, angle * 180.0 / std::numbers::pi, &centre, mirrored,
         transparent);
}

void SetBlend(int mode, int parameter) {
  blendMode = mode == kBlendAlpha ? kBlendAlpha : kBlendNone;
  blendParameter = Clamp255(parameter);
}

void SetBrightness(int red, int green, int blue) {
  // Scale255 relies on these staying within 0..255, so out-of-range requests are limited here
  // once.
  brightR = Clamp255(red);
  brightG = Clamp255(green);
  brightB = Clamp255(blue);
}

void SetBilinearFilter(bool on) { bilinear = on; }

namespace {
// Shapes take the brightness and opacity as images do.
bool PrepareShape(int colour) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer) return false;
  const int opacity = OpacityNow();
  // Shapes have no transparency of their own, so blending is needed only below full opacity.
  SDL_SetRenderDrawBlendMode(renderer, opacity < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, Scale255(brightR, (colour >> 16) & 255),
                         Scale255(brightG, (colour >> 8) & 255), Scale255(brightB, colour & 255),
                         static_cast<Uint8>(opacity));
  return true;
}
}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, int colour, bool filled) {
  if (x1 == x2 || y1 == y2 || !PrepareShape(colour)) return;
  // Corners may come in any order, and the right and bottom edges are exclusive, as in
  // DrawImageStretched.
  const SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
  if (filled) {
    SDL_RenderFillRect(internal::Renderer(), &rect);
  } else {
    SDL_RenderDrawRect(internal::Renderer(), &rect);
  }
}

void DrawCircle(int x, int y, int radius, int colour, bool filled) {
  if (radius < 0 || !PrepareShape(colour)) return;
  std::vector<SDL_Rect> spans;
  std::vector<SDL_Point> points;
  const double r = radius + 0.5;  // pixel centres within half a pixel of the rim count
  for (int dy = -radius; dy <= radius; ++dy) {
    // Half the width of the row dy away from the centre. For radius 2, r is 2.5 and the rows from
    // top to bottom are 3, 5, 5, 5 and 3 pixels wide; radius 0 gives a single pixel.
    const int half = static_cast<int>(std::sqrt(r * r - static_cast<double>(dy) * dy));
    if (filled) {
      spans.push_back(SDL_Rect{x - half, y + dy, 2 * half + 1, 1});
    } else {
      points.push_back(SDL_Point{x - half, y + dy});
      points.push_back(SDL_Point{x + half, y + dy});
      // The same points with the axes swapped. Near the top and bottom the half width jumps by
      // several pixels between rows, and the outline would have gaps there without them.
      points.push_back(SDL_Point{x + dy, y - half});
      points.push_back(SDL_Point{x + dy, y + half});
    }
  }
  if (filled) {
    SDL_RenderFillRects(internal::Renderer(), spans.data(), static_cast<int>(spans.size()));
  } else {
    SDL_RenderDrawPoints(internal::Renderer(), points.data(), static_cast<int>(points.size()));
  }
}

int MakeColour(int red, int green, int blue) {
  // Packs the colour as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. Clamping first stops an oversized
  // channel from spilling into the next one.
  return (Clamp255(red) << 16) | (Clamp255(green) << 8) | Clamp255(blue);
}

void SplitColour(int colour, int& red, int& green, int& blue) {
  red = (colour >> 16) & 255;
  green = (colour >> 8) & 255;
  blue = colour & 255;
}

int MakeDrawTarget(int width, int height) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer || width <= 0 || height <= 0) return -1;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) { LogFailure("making a draw target", SDL_GetError()); return -1; }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // A new target's contents are undefined, so it is cleared to full transparency. The caller's
  // target is remembered and restored, so making a layer does not redirect later drawing.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, texture);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_SetRenderTarget(renderer, previous);
  return AddEntry(ImageEntry{texture, SDL_Rect{0, 0, width, height}, true, true});
}

// Any handle that is not a draw target selects the back buffer, which is how SelectDrawTarget(0)
// returns to it.
void SelectDrawTarget(int image) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer) return;
  const ImageEntry* entry = Find(image);
  SDL_SetRenderTarget(renderer, entry && entry->target ? entry->texture : internal::BackBuffer());
}

bool IsBackBufferSelected() {
  SDL_Renderer* renderer = internal::Renderer();
  return renderer && SDL_GetRenderTarget(renderer) == internal::BackBuffer();
}

unsigned ReadDrawTargetPixel(int image, int x, int y) {
  const ImageEntry* entry = Find(image);
  // ReadPixels would answer from the back buffer for such a handle, so it is turned away first. A
  // result of 0 can therefore mean a transparent pixel or a failed read.
  if (!entry || !entry->target) return 0;
  const std::vector<unsigned> pixel = ReadPixels(image, x, y, 1, 1);
  return pixel.empty() ? 0 : pixel[0];
}

void CopyBackBufferInto(int target) {
  SDL_Renderer* renderer = internal::Renderer();
  const ImageEntry* entry = Find(target);
  if (!renderer || !entry || !entry->target) return;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, entry->texture);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(internal::BackBuffer(), &mode);
  // With blending off the target's old pixels are replaced, alpha included. The back buffer's mode
  // is restored afterwards because it belongs to the texture and would affect later copies.
  SDL_SetTextureBlendMode(internal::BackBuffer(), SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer, internal::BackBuffer(), nullptr, &entry->source);
  SDL_SetTextureBlendMode(internal::BackBuffer(), mode);
  SDL_SetRenderTarget(renderer, previous);
}

// Returns rows packed without gaps, each pixel 0xAARRGGBB. A handle that is not a draw target
// reads the back buffer, and a rectangle reaching outside gives an empty vector instead of a
// partial one.
std::vector<unsigned> ReadPixels(int image, int x, int y, int width, int height) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer || width <= 0 || height <= 0) return {};
  const ImageEntry* entry = Find(image);
  SDL_Texture* source = entry && entry->target ? entry->texture : internal::BackBuffer();
  int w = 0, h = 0;
  SDL_QueryTexture(source, nullptr, nullptr, &w, &h);
  if (x < 0 || y < 0 || x > w - width || y > h - height) return {};
  std::vector<unsigned> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, source);
  const SDL_Rect rect{x, y, width, height};
  SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  SDL_SetRenderTarget(renderer, previous);
  return pixels;
}

int SavePixelsPng(const std::string& path, int width, int height,
                      const std::vector<unsigned>& argb) {
  if (width <= 0 || height <= 0 ||
      argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return -1;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return -1;
  for (int row = 0; row < height; ++row) {
    // A surface row may be longer than its pixels, so rows are placed by pitch and copied one by
    // one.
    auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                           static_cast<std::ptrdiff_t>(row) * surface->pitch);
    std::copy_n(argb.begin() + static_cast<std::ptrdiff_t>(row) * width, width, line);
  }
  const int result = IMG_SavePNG(surface, path.c_str());
  if (result != 0) LogFailure("writing " + path, IMG_GetError());
  SDL_FreeSurface(surface);
  return result == 0 ? 0 : -1;
}

int SaveSolidPngForTesting(const std::string& path, int width, int height, unsigned argb) {
  if (width <= 0 || height <= 0) return -1;
  return SavePixelsPng(
      path, width, height,
      std::vector<unsigned>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb));
}

// Derived images count too: one sheet with three cells cut from it makes four.
int LiveImageCount() {
  return static_cast<int>(std::count_if(images.begin(), images.end(),
                                        [](const ImageEntry& e) { return e.texture != nullptr; }));
}

}  // namespace kit
