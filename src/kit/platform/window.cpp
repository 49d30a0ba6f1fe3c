#include "kit/platform/window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/platform.h"
#include "kit/platform/platform_room.h"
#include "kit/platform/quit_requests.h"
#include "kit/platform/sim_hooks.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

SDL_Window* window = nullptr;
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

}  // namespace

namespace internal {
SDL_Window* Window() { return window; }
}  // namespace internal

namespace internal {

int OpenWindow(const WindowSettings& settings, void (*beforeSdlQuits)()) {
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
    beforeSdlQuits();
    SDL_Quit();
    return -1;
  }
  Uint32 flags = settings.resizable ? SDL_WINDOW_RESIZABLE : 0;
  window = SDL_CreateWindow(settings.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight, flags);
  if (!window) {
    LogFailure("opening the window", SDL_GetError());
    beforeSdlQuits();
    SDL_Quit();
    return -1;
  }
  if (!internal::WindowIconFromProgram()) SetIcon(settings);
  return 0;
}

void CloseWindow() {
  // Without its X connection SDL would wait for ever to see the window go:
  // the window and SDL's video are left to the end of the process.
  const bool displayLost = DisplayLost();
  if (window && !displayLost) SDL_DestroyWindow(window);
  window = nullptr;
  if (displayLost) {
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_VIDEO);
  } else {
    SDL_Quit();
  }
}

PumpedEvents PumpWindowEvents() {
  PumpedEvents seen;
  BeforeInputEvents();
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
          seen.surfaceChanged = true;
        }
        break;
      default:
        HandleInputEvent(event);
        break;
    }
  }
  seen.closed = closed;
  return seen;
}

}  // namespace internal

bool IsWindowActive() {
  if (forcedActive >= 0) return forcedActive != 0;
  if (!window) return false;
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void ForceWindowActive(int active) { forcedActive = active; }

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

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith focusReset{ResetStep::kSettings, [] {
  forcedActive = -1;
}};
}  // namespace

}  // namespace kit
