/*
 * Copies rectangles of pixels from a draw target or the back buffer into memory as ARGB, and
 * writes such arrays out as PNG files. Reading switches the renderer to the source and back, so
 * the caller's target survives.
 */
#include <algorithm>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/window.h"
#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"

namespace kit {

using internal::FindImage;
using internal::ImageEntry;

unsigned ReadDrawTargetPixel(int image, int x, int y) {
  const ImageEntry* entry = FindImage(image);
  // Checked here because ReadPixels falls back to the back buffer for an image that is not a draw
  // target.
  if (!entry || !entry->target) return 0;
  const std::vector<unsigned> pixel = ReadPixels(image, x, y, 1, 1);
  return pixel.empty() ? 0 : pixel[0];
}

std::vector<unsigned> ReadPixels(int image, int x, int y, int width, int height) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer || width <= 0 || height <= 0) return {};
  const ImageEntry* entry = FindImage(image);
  const bool fromTarget = entry && entry->target;
  // A clear still pending must be carried out first, or the read would return the older picture.
  if (!fromTarget) internal::BeforeDrawingOnBackBuffer(nullptr);
  SDL_Texture* source = fromTarget ? entry->target->Picture() : internal::BackBuffer();
  // A null source means the window below, so a target without a picture has to stop here.
  if (fromTarget && !source) return {};
  int w = ScreenWidth(), h = ScreenHeight();  // the back buffer may be the window itself
  if (source) SDL_QueryTexture(source, nullptr, nullptr, &w, &h);
  // Subtracting from the bounds avoids overflow in x + width, and also rejects a rectangle larger
  // than the source.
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
    // Copied row by row, since a surface's rows may be padded beyond the width.
    Uint32* line = internal::SurfaceRow(surface, row);
    std::copy_n(argb.begin() + static_cast<std::ptrdiff_t>(row) * width, width, line);
  }
  const int result = IMG_SavePNG(surface, path.c_str());
  if (result != 0) LogFailure("writing " + path, IMG_GetError());
  SDL_FreeSurface(surface);
  return result == 0 ? 0 : -1;
}

}  // namespace kit
