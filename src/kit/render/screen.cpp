// The picture of the screen: the renderer, the back buffer, and the game's
// own picture that the software renderer draws into, presented in the window.
#include "kit/render/screen.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <SDL.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/window.h"
#include "kit/render/direct_draw.h"
#include "kit/render/draw_target.h"
#include "kit/render/image.h"
#include "kit/render/picture_scale.h"
#include "kit/render/render_internal.h"
#include "kit/render/render_room.h"

namespace kit {
namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* backBuffer = nullptr;  // a GPU renderer's picture, scaled into the window
bool softwareRenderer = false;
// In software the renderer draws into the game's own picture of the screen's
// size. While the window's surface is that size the picture lies on the
// surface's own pixels, and presenting copies nothing; otherwise it has
// pixels of its own, scaled once into the window when presented.
SDL_Surface* picture = nullptr;
std::vector<Uint32> pictureStore;
bool pictureOnWindow = false;
bool barsToPaint = true;  // the window's surface is new or was uncovered
// A clear of the back buffer waits for the next drawing, which usually
// covers the whole picture (the sky) and makes it unneeded.
bool clearPending = false;

SDL_Rect LetterboxRect(int outW, int outH) {
  SDL_Rect rect{0, 0, outW, outH};
  if (static_cast<long>(outW) * ScreenHeight() > static_cast<long>(outH) * ScreenWidth()) {
    rect.w = outH * ScreenWidth() / ScreenHeight();
    rect.x = (outW - rect.w) / 2;
  } else {
    rect.h = outW * ScreenHeight() / ScreenWidth();
    rect.y = (outH - rect.h) / 2;
  }
  return rect;
}

// Points the picture at the window surface's pixels when they can hold it
// as they are, and at its own otherwise. What the renderer still holds goes
// down first.
void AttachPicture(SDL_Surface* surface) {
  if (!picture) return;
  const bool fits = surface && surface->w == ScreenWidth() && surface->h == ScreenHeight() &&
                    surface->pitch == picture->pitch && !SDL_MUSTLOCK(surface) &&
                    surface->format->format == picture->format->format;
  void* pixels = fits ? surface->pixels : static_cast<void*>(pictureStore.data());
  if (picture->pixels == pixels) return;
  SDL_RenderFlush(renderer);
  picture->pixels = pixels;
  pictureOnWindow = fits;
}

// The picture into the window surface: as it is when it lies there already,
// otherwise scaled into the letterbox, the bars beside it painted black once
// per surface.
void PresentPicture() {
  SDL_Surface* surface = SDL_GetWindowSurface(internal::Window());
  if (!surface) return;
  if (pictureOnWindow) {
    if (surface->pixels == picture->pixels) {
      SDL_UpdateWindowSurface(internal::Window());
    } else {
      AttachPicture(surface);  // the surface was remade under the frame: it is lost
      barsToPaint = true;
    }
    return;
  }
  SDL_Rect dest = LetterboxRect(surface->w, surface->h);
  const bool bars = barsToPaint;
  if (bars) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    barsToPaint = false;
  }
  if (surface->format->format == picture->format->format && !SDL_MUSTLOCK(surface)) {
    const PixelRows from{static_cast<std::uint32_t*>(picture->pixels), picture->w, picture->h,
                         picture->pitch / 4};
    const PixelRows to{internal::SurfaceRow(surface, dest.y) + dest.x, dest.w, dest.h, surface->pitch / 4};
    ScalePixels(from, to);
  } else {
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(picture, nullptr, surface, &dest);
  }
  if (bars) {
    SDL_UpdateWindowSurface(internal::Window());
  } else {
    SDL_UpdateWindowSurfaceRects(internal::Window(), &dest, 1);
  }
  AttachPicture(surface);
}

}  // namespace

namespace internal {
SDL_Renderer* Renderer() { return renderer; }
SDL_Texture* BackBuffer() { return softwareRenderer ? nullptr : backBuffer; }

bool DrawsInSoftware() { return softwareRenderer; }

SDL_Renderer* CreatePictureRenderer(SDL_Window* onWindow) {
  // The window's own format, so that a picture lying on its pixels is drawn
  // exactly as one scaled into it.
  // The browser's canvas holds its bytes the other way round (BGR888): there
  // the picture takes that order too, lies on the canvas's pixels and is
  // presented without a conversion of every pixel in every frame.
  Uint32 format = SDL_PIXELFORMAT_RGB888;
  if (SDL_Surface* surface = SDL_GetWindowSurface(onWindow)) {
    const Uint32 own = surface->format->format;
    if (own == SDL_PIXELFORMAT_ARGB8888) format = own;
#ifdef __EMSCRIPTEN__
    if (own == SDL_PIXELFORMAT_BGR888) format = own;
#endif
  }
  try {
    pictureStore.assign(static_cast<std::size_t>(ScreenWidth()) * static_cast<std::size_t>(ScreenHeight()), 0);
  } catch (const std::bad_alloc&) {
    // The kit cannot start without its picture: a failed start, not an abort.
    SDL_SetError("no memory for the %dx%d picture", ScreenWidth(), ScreenHeight());
    return nullptr;
  }
  picture = SDL_CreateRGBSurfaceWithFormatFrom(pictureStore.data(), ScreenWidth(), ScreenHeight(), 32,
                                               ScreenWidth() * 4, format);
  if (!picture) return nullptr;
  pictureOnWindow = false;
  barsToPaint = true;
  SDL_Renderer* made = SDL_CreateSoftwareRenderer(picture);
  if (!made) {
    SDL_FreeSurface(picture);
    picture = nullptr;
  }
  return made;
}

SDL_Surface* DirectDrawSurface() {
  if (!DirectDrawingOn() || !picture || SDL_GetRenderTarget(renderer) != nullptr) return nullptr;
  if (SDL_RenderIsClipEnabled(renderer)) return nullptr;
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  float scaleX = 0.0f, scaleY = 0.0f;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != ScreenWidth() || viewport.h != ScreenHeight() ||
      scaleX != 1.0f || scaleY != 1.0f) {
    return nullptr;
  }
  return picture;
}

void BeforeDrawingOnBackBuffer(const SDL_Rect* opaqueArea) {
  if (!clearPending) return;
  clearPending = false;
  if (opaqueArea && opaqueArea->x <= 0 && opaqueArea->y <= 0 &&
      opaqueArea->x + opaqueArea->w >= ScreenWidth() && opaqueArea->y + opaqueArea->h >= ScreenHeight()) {
    return;  // it paints over every pixel the clear would have
  }
  SDL_Texture* current = SDL_GetRenderTarget(renderer);
  SetRendererTarget(BackBuffer());
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SetRendererTarget(current);
}
}  // namespace internal

namespace internal {

bool StartRendering(bool waitForVsync) {
  renderer = CreateRenderer(Window(), waitForVsync);
  SDL_RendererInfo info{};
  softwareRenderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  clearPending = false;
  if (!renderer) LogFailure("making a renderer", SDL_GetError());
  if (softwareRenderer) AttachPicture(SDL_GetWindowSurface(Window()));
  if (!renderer || !StartImages() || !StartText()) return false;
  SelectBackBuffer();
  ClearDrawTarget();
  return true;
}

void StopRendering() {
  StopText();
  StopImages();
  if (backBuffer) DestroyTexture(backBuffer);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (picture) SDL_FreeSurface(picture);
  picture = nullptr;
  pictureOnWindow = false;
  pictureStore = {};
  backBuffer = nullptr;
  renderer = nullptr;
}

void WindowSurfaceChanged() { barsToPaint = true; }

void TakeUpWindowSurface() {
  if (picture) AttachPicture(SDL_GetWindowSurface(Window()));
}

}  // namespace internal

void SelectBackBuffer() {
  internal::SelectTarget(nullptr);
  if (!renderer) return;
  if (!softwareRenderer && !backBuffer) {
    backBuffer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   ScreenWidth(), ScreenHeight());
    SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(backBuffer, SDL_ScaleModeLinear);
  }
  internal::SetRendererTarget(internal::BackBuffer());
}
void ClearDrawTarget() {
  if (internal::DrawTarget* target = internal::SelectedTarget()) {
    target->Clear();
    return;
  }
  if (renderer) clearPending = true;
}

void CoverWholeBackBuffer() {
  if (!internal::SelectedTarget()) clearPending = false;
}

void PresentBackBuffer() {
  if (!renderer) return;
  internal::BeforeDrawingOnBackBuffer(nullptr);
  internal::SetRendererTarget(nullptr);
  if (picture) {
    SDL_RenderFlush(renderer);
    PresentPicture();
  } else if (backBuffer) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const SDL_Rect dest = LetterboxRect(outW, outH);
    if (dest.w != outW || dest.h != outH) {  // black bars beside the picture
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
    }
    SDL_RenderCopy(renderer, backBuffer, nullptr, &dest);
  }
  SDL_RenderPresent(renderer);  // for the picture's renderer this only ends the frame
  internal::SetRendererTarget(internal::BackBuffer());
}

unsigned ReadBackBufferPixel(int x, int y) {
  const std::vector<unsigned> pixel = ReadPixels(0, x, y, 1, 1);
  return pixel.empty() ? 0 : pixel[0];
}

int SaveBackBufferPng(const std::string& path) {
  std::vector<unsigned> pixels = ReadPixels(0, 0, 0, ScreenWidth(), ScreenHeight());
  if (pixels.empty()) return -1;
  // The back buffer's alpha is meaningless; a snapshot is opaque.
  for (unsigned& pixel : pixels) pixel |= 0xFF000000u;
  return SavePixelsPng(path, ScreenWidth(), ScreenHeight(), pixels);
}

}  // namespace kit
