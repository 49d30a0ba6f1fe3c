// Copies of images that make a picture drawn the same way every frame cheaper
// to draw, and drawing only some rows of an image.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include <SDL.h>

#include "kit/render/direct_draw.h"
#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/platform/kit_internal.h"
#include "kit/render/render_internal.h"

namespace kit {
namespace {

using internal::FindImage;
using internal::ImageEntry;
using internal::TextureDraw;

// (image, opacity, colour or -1 for none) -> the copy's handle.
std::map<std::tuple<int, int, int>, int> copies;

// The image's own decoded pixels, as a new surface; nullptr when not kept.
SDL_Surface* PixelsOf(const ImageEntry& entry) {
  if (!entry.pixels) return nullptr;
  SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, entry.source.w, entry.source.h, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (!part) return nullptr;
  SDL_Rect from = entry.source;
  SDL_SetSurfaceBlendMode(entry.pixels.get(), SDL_BLENDMODE_NONE);
  SDL_BlitSurface(entry.pixels.get(), &from, part, nullptr);
  return part;
}

// With the software renderer the copy is laid into the window straight from
// its pixels, read once here while it is still the renderer's target.
void KeepCopyPixels(SDL_Texture* texture, int w, int h) {
  if (!internal::DrawsInSoftware()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  std::shared_ptr<SDL_Surface> pixels(surface, SDL_FreeSurface);
  if (SDL_MUSTLOCK(surface) || SDL_RenderReadPixels(internal::Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                    surface->pixels, surface->pitch) != 0) {
    return;
  }
  internal::CountReadBack();
  internal::KeepPixelsForDirectDraw(texture, std::move(pixels));
}

ImageEntry CopyEntry(SDL_Texture* texture, int w, int h, const ImageRows& rows, bool rowsKnown) {
  ImageEntry entry;
  entry.texture = texture;
  entry.source = SDL_Rect{0, 0, w, h};
  entry.owner = true;
  entry.rowsKnown = rowsKnown;
  entry.rows = rows;
  return entry;
}

// Draws the image once into a fresh texture of its size, first filled with
// fill (0xAARRGGBB), through the renderer itself: so the copy holds exactly
// the pixels the renderer would have made drawing the image that way.
// An opaque copy takes the window's own pixel format where it can, so laying
// it into the window is a plain copy of memory.
int MakeCopy(const ImageEntry& source, Uint32 fill, const TextureDraw& how, const ImageRows& rows,
             bool rowsKnown, bool opaque) {
  SDL_Renderer* renderer = internal::Renderer();
  const int w = source.source.w, h = source.source.h;
  SDL_Texture* texture = nullptr;
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(internal::Window());
  if (opaque && SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_ALPHA(windowFormat)) {
    texture = SDL_CreateTexture(renderer, windowFormat, SDL_TEXTUREACCESS_TARGET, w, h);
  }
  if (!texture) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  }
  if (!texture) return -1;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  internal::SetRendererTarget(texture);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, (fill >> 16) & 255, (fill >> 8) & 255, fill & 255, fill >> 24);
  SDL_RenderClear(renderer);
  TextureDraw draw = how;
  draw.texture = source.texture;
  draw.source = source.source;
  draw.dest = SDL_FRect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
  // Drawn faded or tinted, the software renderer stops run-length encoding a
  // picture for good; a stand-in made from the same pixels takes that draw,
  // so the image itself stays quick to draw plain.
  SDL_Texture* standIn = nullptr;
  const SDL_Color& m = how.modulation;
  if ((m.r & m.g & m.b & m.a) != 255) {
    if (SDL_Surface* part = PixelsOf(source)) {
      standIn = SDL_CreateTextureFromSurface(renderer, part);
      SDL_FreeSurface(part);
    }
    if (standIn) {
      draw.texture = standIn;
      draw.source = SDL_Rect{0, 0, w, h};
    }
  }
  internal::DrawOnRenderer(draw);
  if (standIn) internal::DestroyTexture(standIn);
  KeepCopyPixels(texture, w, h);
  internal::SetRendererTarget(previous);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return internal::AddImage(CopyEntry(texture, w, h, rows, rowsKnown));
}

// With the software renderer a copy is worked out here, with the renderer's
// own arithmetic, straight into the pixels of a streaming texture, which it
// then keeps for drawing directly: nothing is drawn into a target or read
// back, and the start-up touches a quarter of the memory it did.
class SoftwareCopy {
 public:
  SoftwareCopy(Uint32 format, int w, int h) {
    if (!internal::DrawsInSoftware()) return;
    texture_ = SDL_CreateTexture(internal::Renderer(), format, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    if (texture_ && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      // The texture's own pixels, seen as ARGB8888 (an RGB888 one's top bytes
      // are set to 255 when done, as reading it back would give them).
      view_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    }
  }
  ~SoftwareCopy() {
    if (view_) SDL_FreeSurface(view_);
    if (texture_) internal::DestroyTexture(texture_);
  }
  SoftwareCopy(const SoftwareCopy&) = delete;
  SoftwareCopy& operator=(const SoftwareCopy&) = delete;

  // Where to write the copy; nullptr when this way is not open.
  SDL_Surface* pixels() const { return view_; }
  Uint32* Row(int y) const { return internal::SurfaceRow(view_, y); }

  // Hands the finished texture to the image table, its pixels kept beside it.
  int Finish(const ImageRows& rows, bool rowsKnown) {
    SDL_UnlockTexture(texture_);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    const int w = view_->w, h = view_->h;
    internal::KeepPixelsForDirectDraw(texture_, std::shared_ptr<SDL_Surface>(view_, SDL_FreeSurface));
    view_ = nullptr;
    SDL_Texture* texture = std::exchange(texture_, nullptr);
    return internal::AddImage(CopyEntry(texture, w, h, rows, rowsKnown));
  }

 private:
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* view_ = nullptr;
};

// The image's decoded pixels into out (ARGB8888, the image's size), their
// alpha scaled by opacity as the renderer scales it (rounded down).
void WriteFaded(const ImageEntry& entry, int opacity, SDL_Surface* out) {
  const SDL_Surface* decoded = entry.pixels.get();
  for (int y = 0; y < entry.source.h; ++y) {
    const Uint32* from = internal::SourceRow(decoded, entry.source.y + y) + entry.source.x;
    Uint32* to = internal::SurfaceRow(out, y);
    for (int x = 0; x < entry.source.w; ++x) {
      const Uint32 alpha = (from[x] >> 24) * static_cast<Uint32>(opacity) / 255;
      to[x] = (from[x] & 0xFFFFFFu) | (alpha << 24);
    }
  }
}

// The over-colour copy worked out in software (0: not this way).
int OverColourInSoftware(const ImageEntry& source, Uint32 colour, Uint8 opacity, const ImageRows& rows,
                         bool rowsKnown) {
  if (SDL_GetWindowPixelFormat(internal::Window()) != SDL_PIXELFORMAT_RGB888) return 0;
  const int w = source.source.w, h = source.source.h;
  SoftwareCopy copy(SDL_PIXELFORMAT_RGB888, w, h);
  if (!copy.pixels()) return 0;
  for (int y = 0; y < h; ++y) std::fill_n(copy.Row(y), w, colour & 0xFFFFFFu);
  if (!internal::BlendKeptPixels(source.texture, source.source, opacity, copy.pixels())) return 0;
  for (int y = 0; y < h; ++y) {
    Uint32* row = copy.Row(y);
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
  return copy.Finish(rows, rowsKnown);
}

// Only pictures of their own: a target's picture changes as it is drawn.
const ImageEntry* CopyableImage(int image) {
  const ImageEntry* entry = FindImage(image);
  return entry && entry->texture && !entry->target && internal::Renderer() ? entry : nullptr;
}

}  // namespace

namespace internal {

void ForgetImageCopies() { copies.clear(); }

// Which rows of a decoded picture hold anything, and its longest run of opaque rows.
ImageRows MeasureRows(const SDL_Surface* surface) {
  ImageRows rows;
  rows.firstInk = surface->h;
  int runStart = 0;
  for (int y = 0; y < surface->h; ++y) {
    const Uint32* line = internal::SourceRow(surface, y);
    const bool ink = std::any_of(line, line + surface->w, [](Uint32 p) { return (p >> 24) != 0; });
    const bool opaque = std::all_of(line, line + surface->w, [](Uint32 p) { return (p >> 24) == 255; });
    if (ink) {
      rows.firstInk = std::min(rows.firstInk, y);
      rows.endInk = y + 1;
    }
    if (!opaque) {
      runStart = y + 1;
    } else if (y + 1 - runStart > rows.endOpaque - rows.firstOpaque) {
      rows.firstOpaque = runStart;
      rows.endOpaque = y + 1;
    }
  }
  if (rows.endInk == 0) rows.firstInk = 0;
  return rows;
}

}  // namespace internal

int ImageOverColour(int image, int opacity, int colour) {
  opacity = std::clamp(opacity, 0, 255);
  const auto key = std::make_tuple(image, opacity, colour & 0xFFFFFF);
  if (auto found = copies.find(key); found != copies.end()) return found->second;
  const ImageEntry* entry = CopyableImage(image);
  if (!entry) return -1;
  TextureDraw how;
  how.modulation = SDL_Color{255, 255, 255, static_cast<Uint8>(opacity)};
  how.blend = SDL_BLENDMODE_BLEND;
  ImageRows rows = entry->rows;
  rows.firstOpaque = 0;
  rows.endOpaque = entry->source.h;
  int copy = OverColourInSoftware(*entry, static_cast<Uint32>(colour), static_cast<Uint8>(opacity), rows,
                                  entry->rowsKnown);
  if (copy == 0) {
    copy = MakeCopy(*entry, 0xFF000000u | static_cast<Uint32>(colour & 0xFFFFFF), how, rows,
                    entry->rowsKnown, true);
  }
  copies[key] = copy;
  return copy;
}

int ImageWithOpacity(int image, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  const auto key = std::make_tuple(image, opacity, -1);
  if (auto found = copies.find(key); found != copies.end()) return found->second;
  const ImageEntry* entry = CopyableImage(image);
  if (!entry) return -1;
  ImageRows rows = entry->rows;
  if (opacity < 255) rows.firstOpaque = rows.endOpaque = 0;
  // From the decoded pixels: alpha scaled as the renderer scales it (rounded
  // down), colour kept.
  if (entry->pixels) {
    const int w = entry->source.w, h = entry->source.h;
    SoftwareCopy copy(SDL_PIXELFORMAT_ARGB8888, w, h);
    if (copy.pixels()) {
      WriteFaded(*entry, opacity, copy.pixels());
      return copies[key] = copy.Finish(rows, entry->rowsKnown);
    }
    std::shared_ptr<SDL_Surface> pixels(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    SDL_Texture* texture = nullptr;
    if (pixels) {
      WriteFaded(*entry, opacity, pixels.get());
      texture = SDL_CreateTextureFromSurface(internal::Renderer(), pixels.get());
    }
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      internal::KeepPixelsForDirectDraw(texture, std::move(pixels));
      return copies[key] = internal::AddImage(CopyEntry(texture, w, h, rows, entry->rowsKnown));
    }
  }
  // Otherwise through the renderer: copied without blending, the alpha is
  // scaled and the colour kept.
  TextureDraw how;
  how.modulation = SDL_Color{255, 255, 255, static_cast<Uint8>(opacity)};
  how.blend = SDL_BLENDMODE_NONE;
  const int copy = MakeCopy(*entry, 0, how, rows, entry->rowsKnown, false);
  copies[key] = copy;
  return copy;
}

int GetImageRows(int image, ImageRows& rows) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || !entry->rowsKnown) return -1;
  rows = entry->rows;
  return 0;
}

}  // namespace kit
