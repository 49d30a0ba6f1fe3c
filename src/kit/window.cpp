#include "kit/window.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>

#include "kit/direct_draw.h"
#include "kit/draw_target.h"
#include "kit/image.h"
#include "kit/internal.h"
#include "kit/log.h"
#include "kit/quit_requests.h"
#include "kit/picture_scale.h"

namespace kit {
namespace {

SDL_Window* window = nullptr;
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
int screenWidth = 800;
int screenHeight = 600;
int forcedActive = -1;
bool closed = false;

// The picture must hold iconSide rows of iconSide pixels; anything else sets no icon.
void SetIcon(const WindowSettings& settings) {
  const int side = settings.iconSide;
  if (side <= 0 || settings.icon.size() != static_cast<std::size_t>(side) * side) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int row = 0; row < side; ++row) {
    Uint32* line = internal::SurfaceRow(icon, row);
    std::copy_n(settings.icon.begin() + static_cast<std::ptrdiff_t>(row) * side, side, line);
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

SDL_Rect LetterboxRect(int outW, int outH) {
  SDL_Rect rect{0, 0, outW, outH};
  if (static_cast<long>(outW) * screenHeight > static_cast<long>(outH) * screenWidth) {
    rect.w = outH * screenWidth / screenHeight;
    rect.x = (outW - rect.w) / 2;
  } else {
    rect.h = outW * screenHeight / screenWidth;
    rect.y = (outH - rect.h) / 2;
  }
  return rect;
}

// With no display, SDL falls back to a driver that shows nothing, and the game
// would run unseen. Those drivers are for the tests and the simulator, which
// ask for them by name.
bool VideoDriverShows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0) return true;
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return wanted && std::strstr(wanted, driver) != nullptr;
}

// Points the picture at the window surface's pixels when they can hold it
// as they are, and at its own otherwise. What the renderer still holds goes
// down first.
void AttachPicture(SDL_Surface* surface) {
  if (!picture) return;
  const bool fits = surface && surface->w == screenWidth && surface->h == screenHeight &&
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
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  if (pictureOnWindow) {
    if (surface->pixels == picture->pixels) {
      SDL_UpdateWindowSurface(window);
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
    SDL_UpdateWindowSurface(window);
  } else {
    SDL_UpdateWindowSurfaceRects(window, &dest, 1);
  }
  AttachPicture(surface);
}

}  // namespace

namespace internal {
SDL_Window* Window() { return window; }
SDL_Renderer* Renderer() { return renderer; }
SDL_Texture* BackBuffer() { return softwareRenderer ? nullptr : backBuffer; }

bool DrawsInSoftware() { return softwareRenderer; }

SDL_Renderer* CreatePictureRenderer(SDL_Window* onWindow) {
  // The window's own format, so that a picture lying on its pixels is drawn
  // exactly as one scaled into it.
  Uint32 format = SDL_PIXELFORMAT_RGB888;
  if (SDL_Surface* surface = SDL_GetWindowSurface(onWindow)) {
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) format = SDL_PIXELFORMAT_ARGB8888;
  }
  try {
    pictureStore.assign(static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight), 0);
  } catch (const std::bad_alloc&) {
    // The kit cannot start without its picture: a failed start, not an abort.
    SDL_SetError("no memory for the %dx%d picture", screenWidth, screenHeight);
    return nullptr;
  }
  picture = SDL_CreateRGBSurfaceWithFormatFrom(pictureStore.data(), screenWidth, screenHeight, 32,
                                               screenWidth * 4, format);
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
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != screenWidth || viewport.h != screenHeight ||
      scaleX != 1.0f || scaleY != 1.0f) {
    return nullptr;
  }
  return picture;
}

void BeforeDrawingOnBackBuffer(const SDL_Rect* opaqueArea) {
  if (!clearPending) return;
  clearPending = false;
  if (opaqueArea && opaqueArea->x <= 0 && opaqueArea->y <= 0 &&
      opaqueArea->x + opaqueArea->w >= screenWidth && opaqueArea->y + opaqueArea->h >= screenHeight) {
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

bool SessionBusMayBeFound(const std::string& folders) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  std::error_code error;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime &&
      std::filesystem::exists(std::filesystem::path(runtime) / "bus", error)) {
    return true;
  }
  std::size_t from = 0;
  while (from <= folders.size()) {
    const std::size_t to = std::min(folders.find(':', from), folders.size());
    const std::string folder = folders.substr(from, to - from);
    if (!folder.empty() && access((folder + "/dbus-launch").c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

void PrepareProcess() {
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  const char* path = std::getenv("PATH");
  if (!SessionBusMayBeFound(std::string("/usr/bin:/bin:") + (path ? path : ""))) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  }
}

int Start(const WindowSettings& settings) {
  if (window) return 0;
  screenWidth = settings.width;
  screenHeight = settings.height;
  closed = false;
  if (settings.runWhileInactive) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  // Joypads start with the first pass's events (internal::StartJoypadsOnce).
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    LogFailure("starting SDL", SDL_GetError());
    return -1;
  }
  if (!VideoDriverShows()) {
    // Said, so that a start that fell back to a driver showing nothing (SDL
    // does when it cannot reach the X server) can be told from other failures.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string why = std::string("it gave a driver that shows nothing: ") + (driver ? driver : "none") +
                            " (" + SDL_GetError() + ")";
    LogFailure("starting SDL's video", why.c_str());
    internal::StopDecodingAhead();  // SDL_Quit drops what the decoder's thread may still use
    SDL_Quit();
    return -1;
  }
  Uint32 flags = settings.resizable ? SDL_WINDOW_RESIZABLE : 0;
  window = SDL_CreateWindow(settings.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight, flags);
  if (!window) {
    LogFailure("opening the window", SDL_GetError());
    internal::StopDecodingAhead();
    SDL_Quit();
    return -1;
  }
  SetIcon(settings);
  renderer = internal::CreateRenderer(window, settings.waitForVsync);
  SDL_RendererInfo info{};
  softwareRenderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  clearPending = false;
  if (!renderer) LogFailure("making a renderer", SDL_GetError());
  if (softwareRenderer) AttachPicture(SDL_GetWindowSurface(window));
  if (!renderer || !internal::StartImages() || !internal::StartText()) {
    Shutdown();
    return -1;
  }
  SelectBackBuffer();
  ClearDrawTarget();
  return 0;
}

void Shutdown() {
  internal::StopSound();
  internal::StopInput();
  internal::StopText();
  internal::StopImages();
  if (backBuffer) internal::DestroyTexture(backBuffer);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (picture) SDL_FreeSurface(picture);
  picture = nullptr;
  pictureOnWindow = false;
  pictureStore = {};
  // Without its X connection SDL would wait for ever to see the window go:
  // the window and SDL's video are left to the end of the process.
  const bool displayLost = DisplayLost();
  if (window && !displayLost) SDL_DestroyWindow(window);
  backBuffer = nullptr;
  renderer = nullptr;
  window = nullptr;
  if (displayLost) {
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_VIDEO);
  } else {
    SDL_Quit();
  }
}

bool IsStarted() { return window != nullptr; }

int PumpEvents() {
  internal::AdoptSoundFontWhenReady();
  internal::BeforeInputEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN) {
          barsToPaint = true;
        }
        break;
      default:
        internal::HandleInputEvent(event);
        break;
    }
  }
  // Between frames: a window surface remade for a new size is taken up
  // before anything is drawn on the old one.
  if (picture) AttachPicture(SDL_GetWindowSurface(window));
  return closed ? -1 : 0;
}

bool IsWindowActive() {
  if (forcedActive >= 0) return forcedActive != 0;
  if (!window) return false;
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void ForceWindowActiveForTesting(int active) { forcedActive = active; }

void PostCloseRequestForTesting() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

int ToggleFullscreen() {
  if (!window) return -1;
  const bool toFullscreen = !IsFullscreen();
  if (SDL_SetWindowFullscreen(window, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return -1;
  }
  SDL_ShowCursor(toFullscreen ? SDL_DISABLE : SDL_ENABLE);
  return 0;
}

bool IsFullscreen() {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool IsMousePointerShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

int ScreenWidth() { return screenWidth; }
int ScreenHeight() { return screenHeight; }

void SelectBackBuffer() {
  internal::SelectTarget(nullptr);
  if (!renderer) return;
  if (!softwareRenderer && !backBuffer) {
    backBuffer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   screenWidth, screenHeight);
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
  std::vector<unsigned> pixels = ReadPixels(0, 0, 0, screenWidth, screenHeight);
  if (pixels.empty()) return -1;
  // The back buffer's alpha is meaningless; a snapshot is opaque.
  for (unsigned& pixel : pixels) pixel |= 0xFF000000u;
  return SavePixelsPng(path, screenWidth, screenHeight, pixels);
}

}  // namespace kit
