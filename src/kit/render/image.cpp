#include "kit/render/image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "kit/render/direct_draw.h"
#include "kit/render/image_internal.h"
#include "kit/platform/kit_internal.h"
#include "kit/render/render_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/window.h"

namespace kit {

namespace internal {
namespace {
// Index = handle; slot 0 stays empty so that 0 is never a valid handle.
std::vector<ImageEntry> images(1);
}  // namespace

const ImageEntry* FindImage(int handle) {
  if (handle <= 0 || handle >= static_cast<int>(images.size())) return nullptr;
  const ImageEntry& entry = images[static_cast<std::size_t>(handle)];
  return entry.texture || entry.target ? &entry : nullptr;
}

int AddImage(ImageEntry entry) {
  images.push_back(std::move(entry));
  return static_cast<int>(images.size()) - 1;
}
}  // namespace internal

namespace {

using internal::FindImage;
using internal::ImageEntry;
using internal::TextureDraw;

int blendMode = kBlendNone;
int blendParameter = 255;
int brightR = 255, brightG = 255, brightB = 255;
bool bilinear = false;

// Blend mode for a target's premultiplied picture, where the renderer knows
// it; otherwise plain blending stands in (only a target drawn scaled, turned,
// faded or piled up past its list needs its picture composed).
SDL_BlendMode premultipliedMode = SDL_BLENDMODE_INVALID;

int Clamp255(int v) { return std::clamp(v, 0, 255); }
Uint8 Scale255(int a, int b) { return static_cast<Uint8>((a * b + 127) / 255); }

int OpacityNow() { return blendMode == kBlendAlpha ? blendParameter : 255; }

SDL_ScaleMode ScaleModeNow() { return bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }

// A target's picture is premultiplied: its colour is scaled by the opacity as well.
TextureDraw PremultipliedDraw(SDL_Texture* texture, bool transparent) {
  const int opacity = OpacityNow();
  TextureDraw draw;
  draw.texture = texture;
  draw.scale = ScaleModeNow();
  draw.modulation = SDL_Color{Scale255(brightR, opacity), Scale255(brightG, opacity),
                              Scale255(brightB, opacity), static_cast<Uint8>(opacity)};
  if (!transparent) {
    draw.blend = SDL_BLENDMODE_NONE;
  } else if (premultipliedMode != SDL_BLENDMODE_INVALID) {
    draw.blend = premultipliedMode;
  } else {
    draw.blend = SDL_BLENDMODE_BLEND;  // close enough for what needs the picture
  }
  return draw;
}

// The state for one copy of the image; a target's picture is brought up to date.
bool PrepareDraw(const ImageEntry& entry, bool transparent, TextureDraw& draw) {
  if (entry.target) {
    if (entry.target.get() == internal::SelectedTarget()) return false;  // never into itself
    SDL_Texture* picture = entry.target->Picture();
    if (!picture) return false;
    draw = PremultipliedDraw(picture, transparent);
  } else {
    draw = internal::StraightDraw(entry.texture, transparent);
  }
  draw.source = entry.source;
  return true;
}

void Issue(const ImageEntry& entry, const TextureDraw& draw) {
  // A target's picture may change before a list holding it is played, so it
  // goes straight into the picture of the target being drawn.
  if (entry.target && internal::SelectedTarget()) {
    internal::SelectedTarget()->DrawIntoPicture(draw);
  } else {
    internal::Draw(draw);
  }
}

void Copy(const ImageEntry& entry, const SDL_FRect& dest, bool transparent) {
  TextureDraw draw;
  if (!PrepareDraw(entry, transparent, draw)) return;
  draw.dest = dest;
  Issue(entry, draw);
}

void CopyEx(const ImageEntry& entry, const SDL_Rect& source, const SDL_FRect& dest, double degrees,
            const SDL_FPoint* centre, bool mirrored, bool transparent) {
  TextureDraw draw;
  if (!PrepareDraw(entry, transparent, draw)) return;
  draw.source = source;
  draw.dest = dest;
  // Unturned and unflipped it is a plain copy: the software renderer would
  // otherwise put it through its rotation code, a new surface every time.
  draw.transformed = degrees != 0.0 || mirrored;
  draw.angle = degrees;
  draw.hasCentre = centre != nullptr;
  if (centre) draw.centre = *centre;
  draw.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  Issue(entry, draw);
}

}  // namespace

namespace internal {

bool StartImages() {
  images.assign(1, ImageEntry{});
  SelectTarget(nullptr);
  blendMode = kBlendNone;
  blendParameter = 255;
  brightR = brightG = brightB = 255;
  bilinear = false;
  StartImageDecoder();
  premultipliedMode = SDL_BLENDMODE_INVALID;
  const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  if (SDL_Texture* probe = SDL_CreateTexture(Renderer(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, 1, 1)) {
    if (SDL_SetTextureBlendMode(probe, mode) == 0) premultipliedMode = mode;
    SDL_DestroyTexture(probe);
  }
  return true;
}

void StopImages() {
  for (ImageEntry& entry : images) {
    if (entry.owner && entry.texture) internal::DestroyTexture(entry.texture);
  }
  SelectTarget(nullptr);
  ForgetImageCopies();
  images.assign(1, ImageEntry{});  // the targets go with their entries
  DestroyRetiredTextures();
  StopImageDecoder();
}

TextureDraw StraightDraw(SDL_Texture* texture, bool transparent, int colour) {
  const int opacity = OpacityNow();
  TextureDraw draw;
  draw.texture = texture;
  draw.scale = ScaleModeNow();
  draw.modulation = SDL_Color{Scale255(brightR, (colour >> 16) & 255),
                              Scale255(brightG, (colour >> 8) & 255),
                              Scale255(brightB, colour & 255), static_cast<Uint8>(opacity)};
  // "No blending" still keeps the picture's own transparency when asked to;
  // only an opaque copy ignores it.
  const bool blend = transparent || opacity < 255;
  draw.blend = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  return draw;
}

}  // namespace internal

int LoadImageFile(const std::string& path) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer) return -1;
  internal::DecodedImage decoded = internal::TakeDecodedImage(path);
  for (const std::string& said : decoded.libraryMessages) AddLogLine("kit: " + path + ": " + said + "\n");
  if (!decoded.picture) { LogFailure(decoded.failed, decoded.reason.c_str()); return -1; }
  ImageEntry entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer, decoded.picture.get());
  entry.source = SDL_Rect{0, 0, decoded.picture->w, decoded.picture->h};
  entry.owner = true;
  if (decoded.pixels) {
    entry.rows = decoded.rows;
    entry.rowsKnown = true;
    entry.pixels = std::move(decoded.pixels);
  }
  // The decoded picture is done with once its texture holds it.
  decoded.picture.reset();
  if (!entry.texture) { LogFailure("making a texture of " + path, SDL_GetError()); return -1; }
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  internal::KeepPixelsForDirectDraw(entry.texture, entry.pixels);
  return internal::AddImage(std::move(entry));
}

int DeriveImage(int x, int y, int width, int height, int parent) {
  const ImageEntry* base = FindImage(parent);
  if (!base || width <= 0 || height <= 0 || x < 0 || y < 0) return -1;
  if (x > base->source.w - width || y > base->source.h - height) return -1;
  ImageEntry child = *base;
  child.source = SDL_Rect{base->source.x + x, base->source.y + y, width, height};
  child.owner = false;
  child.rowsKnown = false;
  return internal::AddImage(std::move(child));
}

int GetImageSize(int image, int& width, int& height) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return -1;
  width = entry->source.w;
  height = entry->source.h;
  return 0;
}

void DrawImage(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // A whole target laid down unchanged plays what was drawn into it.
  const bool unchanged = transparent && OpacityNow() == 255 && brightR == 255 &&
                         brightG == 255 && brightB == 255;
  if (entry->target && unchanged && entry->target->CanPlay() && entry->source.x == 0 &&
      entry->source.y == 0 && entry->source.w == entry->target->Width() &&
      entry->source.h == entry->target->Height()) {
    entry->target->Play(x, y);
    return;
  }
  Copy(*entry,
       SDL_FRect{static_cast<float>(x), static_cast<float>(y),
                 static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageAt(float x, float y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // The software renderer truncates toward zero, which would leave a one-pixel
  // overlap between tiles on either side of x = 0.
  if (internal::DrawsInSoftware()) {
    x = std::floor(x);
    y = std::floor(y);
  }
  Copy(*entry,
       SDL_FRect{x, y, static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageRowsAt(float x, float y, int firstRow, int endRow, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, entry->source.h);
  if (firstRow >= endRow) return;
  if (internal::DrawsInSoftware()) {  // as DrawImageAt
    x = std::floor(x);
    y = std::floor(y);
  }
  TextureDraw draw;
  if (!PrepareDraw(*entry, transparent, draw)) return;
  draw.source.y += firstRow;
  draw.source.h = endRow - firstRow;
  draw.dest = SDL_FRect{x, y + static_cast<float>(firstRow), static_cast<float>(entry->source.w),
                        static_cast<float>(endRow - firstRow)};
  Issue(*entry, draw);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || x1 == x2 || y1 == y2) return;
  const SDL_FRect dest{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                       static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1))};
  if (x2 > x1 && y2 > y1) {
    Copy(*entry, dest, transparent);
    return;
  }
  TextureDraw draw;
  if (!PrepareDraw(*entry, transparent, draw)) return;
  draw.dest = dest;
  draw.transformed = true;
  draw.flip = static_cast<SDL_RendererFlip>((x2 < x1 ? SDL_FLIP_HORIZONTAL : 0) |
                                            (y2 < y1 ? SDL_FLIP_VERTICAL : 0));
  Issue(*entry, draw);
}

void DrawImageMirrored(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  const SDL_FRect dest{static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)};
  CopyEx(*entry, entry->source, dest, 0.0, nullptr, true, transparent);
}

void DrawImagePart(int destX, int destY, int srcX, int srcY, int width, int height, int image,
                   bool transparent, bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || width <= 0 || height <= 0) return;
  const SDL_Rect asked{srcX, srcY, width, height};
  const SDL_Rect whole{0, 0, entry->source.w, entry->source.h};
  SDL_Rect part;
  if (!SDL_IntersectRect(&asked, &whole, &part)) return;
  // Mirrored, the right edge of what was asked lands on the left of the destination.
  const int offsetX = mirrored ? (asked.x + asked.w) - (part.x + part.w) : part.x - asked.x;
  const SDL_FRect dest{static_cast<float>(destX + offsetX),
                       static_cast<float>(destY + part.y - asked.y), static_cast<float>(part.w),
                       static_cast<float>(part.h)};
  const SDL_Rect source{entry->source.x + part.x, entry->source.y + part.y, part.w, part.h};
  CopyEx(*entry, source, dest, 0.0, nullptr, mirrored, transparent);
}

void DrawImageRotated(double x, double y, double scale, double angle, int image, bool transparent,
                      bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  const double w = entry->source.w * scale, h = entry->source.h * scale;
  const SDL_FRect dest{static_cast<float>(x - w / 2), static_cast<float>(y - h / 2),
                       static_cast<float>(w), static_cast<float>(h)};
  CopyEx(*entry, entry->source, dest, angle * 180.0 / std::numbers::pi, nullptr, mirrored,
         transparent);
}

void DrawImageRotatedAbout(float x, float y, float pivotX, float pivotY, double scale, double angle,
                           int image, bool transparent, bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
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
  brightR = Clamp255(red);
  brightG = Clamp255(green);
  brightB = Clamp255(blue);
}

void SetBilinearFilter(bool on) { bilinear = on; }

namespace {
// Shapes take the brightness and opacity as images do.
bool PrepareShape(int colour, internal::ShapeKind kind, internal::ShapeDraw& shape) {
  if (!internal::Renderer()) return false;
  const int opacity = OpacityNow();
  shape.kind = kind;
  shape.blend = opacity < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  shape.colour = SDL_Color{Scale255(brightR, (colour >> 16) & 255),
                           Scale255(brightG, (colour >> 8) & 255), Scale255(brightB, colour & 255),
                           static_cast<Uint8>(opacity)};
  return true;
}
}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, int colour, bool filled) {
  internal::ShapeDraw shape;
  const auto kind = filled ? internal::ShapeKind::kFilledRects : internal::ShapeKind::kOutlinedRect;
  if (x1 == x2 || y1 == y2 || !PrepareShape(colour, kind, shape)) return;
  const SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
  shape.rects = &rect;
  shape.count = 1;
  internal::Draw(shape);
}

void DrawCircle(int x, int y, int radius, int colour, bool filled) {
  internal::ShapeDraw shape;
  const auto kind = filled ? internal::ShapeKind::kFilledRects : internal::ShapeKind::kPoints;
  if (radius < 0 || !PrepareShape(colour, kind, shape)) return;
  // Kept between calls: a circle is drawn for every shot of every frame.
  static std::vector<SDL_Rect> spans;
  static std::vector<SDL_Point> points;
  spans.clear();
  points.clear();
  const double r = radius + 0.5;  // pixel centres within half a pixel of the rim count
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::sqrt(r * r - static_cast<double>(dy) * dy));
    if (filled) {
      spans.push_back(SDL_Rect{x - half, y + dy, 2 * half + 1, 1});
    } else {
      points.push_back(SDL_Point{x - half, y + dy});
      points.push_back(SDL_Point{x + half, y + dy});
      points.push_back(SDL_Point{x + dy, y - half});
      points.push_back(SDL_Point{x + dy, y + half});
    }
  }
  shape.rects = spans.data();
  shape.points = points.data();
  shape.count = static_cast<int>(filled ? spans.size() : points.size());
  internal::Draw(shape);
}

int MakeColour(int red, int green, int blue) {
  return (Clamp255(red) << 16) | (Clamp255(green) << 8) | Clamp255(blue);
}

void SplitColour(int colour, int& red, int& green, int& blue) {
  red = (colour >> 16) & 255;
  green = (colour >> 8) & 255;
  blue = colour & 255;
}

int MakeDrawTarget(int width, int height) {
  if (!internal::Renderer() || width <= 0 || height <= 0) return -1;
  ImageEntry entry;
  entry.source = SDL_Rect{0, 0, width, height};
  entry.target = std::make_shared<internal::DrawTarget>(width, height);
  return internal::AddImage(std::move(entry));
}

// Selecting only chooses where later drawing is kept; the renderer itself
// stays on the back buffer, so nothing is flushed.
void SelectDrawTarget(int image) {
  const ImageEntry* entry = FindImage(image);
  internal::SelectTarget(entry && entry->target ? entry->target.get() : nullptr);
}

bool IsBackBufferSelected() { return internal::SelectedTarget() == nullptr; }

unsigned ReadDrawTargetPixel(int image, int x, int y) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || !entry->target) return 0;
  const std::vector<unsigned> pixel = ReadPixels(image, x, y, 1, 1);
  return pixel.empty() ? 0 : pixel[0];
}

// The back buffer may be the window itself, which the renderer cannot draw
// from: its pixels are read once, when the picture is kept (a pause), and the
// kept picture is a texture from then on.
void CopyBackBufferInto(int target) {
  SDL_Renderer* renderer = internal::Renderer();
  const ImageEntry* entry = FindImage(target);
  if (!renderer || !entry || !entry->target) return;
  const int w = ScreenWidth(), h = ScreenHeight();
  std::vector<unsigned> pixels = ReadPixels(0, 0, 0, w, h);
  if (pixels.empty()) return;
  for (unsigned& pixel : pixels) pixel |= 0xFF000000u;  // the back buffer's alpha means nothing
  SDL_Texture* copy =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!copy) {
    LogFailure("keeping the picture", SDL_GetError());
    return;
  }
  SDL_UpdateTexture(copy, nullptr, pixels.data(), w * 4);
  TextureDraw draw;
  draw.texture = copy;
  draw.source = SDL_Rect{0, 0, w, h};
  draw.dest = SDL_FRect{static_cast<float>(entry->source.x), static_cast<float>(entry->source.y),
                        static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)};
  draw.blend = SDL_BLENDMODE_NONE;
  entry->target->Clear();
  entry->target->DrawIntoPicture(draw);
  internal::DestroyTexture(copy);
}

std::vector<unsigned> ReadPixels(int image, int x, int y, int width, int height) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer || width <= 0 || height <= 0) return {};
  const ImageEntry* entry = FindImage(image);
  const bool fromTarget = entry && entry->target;
  if (!fromTarget) internal::BeforeDrawingOnBackBuffer(nullptr);
  SDL_Texture* source = fromTarget ? entry->target->Picture() : internal::BackBuffer();
  if (fromTarget && !source) return {};
  int w = ScreenWidth(), h = ScreenHeight();  // the back buffer may be the window itself
  if (source) SDL_QueryTexture(source, nullptr, nullptr, &w, &h);
  if (x < 0 || y < 0 || x > w - width || y > h - height) return {};
  std::vector<unsigned> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  internal::SetRendererTarget(source);
  const SDL_Rect rect{x, y, width, height};
  SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  internal::CountReadBack();
  internal::SetRendererTarget(previous);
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
    Uint32* line = internal::SurfaceRow(surface, row);
    std::copy_n(argb.begin() + static_cast<std::ptrdiff_t>(row) * width, width, line);
  }
  const int result = IMG_SavePNG(surface, path.c_str());
  if (result != 0) LogFailure("writing " + path, IMG_GetError());
  SDL_FreeSurface(surface);
  return result == 0 ? 0 : -1;
}

namespace internal {
int LiveImageCount() {
  return static_cast<int>(std::count_if(
      internal::images.begin(), internal::images.end(),
      [](const ImageEntry& e) { return e.texture != nullptr || e.target != nullptr; }));
}
}  // namespace internal

}  // namespace kit
