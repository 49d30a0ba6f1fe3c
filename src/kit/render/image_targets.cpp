#include <memory>
#include <vector>

#include <SDL.h>

#include "kit/platform/log.h"
#include "kit/platform/window.h"
#include "kit/render/direct_draw.h"
#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"

namespace kit {

using internal::FindImage;
using internal::ImageEntry;
using internal::TextureDraw;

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

}  // namespace kit
