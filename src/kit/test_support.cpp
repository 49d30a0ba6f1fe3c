/*
 * Gives tests a real-time wait, the audio driver's name, a surface that can be leaked on purpose
 * and a simulated key tap, all through SDL.
 */
#include "kit/test_support.h"

#include <SDL.h>

#include "kit/platform/input.h"

namespace kit {
namespace {

// Out of line, so no copy of the pointer lingers in the caller's frame.
[[gnu::noinline]] SDL_Surface* MakeSurface() {
  return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

void PauseForTesting(int milliseconds) {
  // A negative wait must not reach the cast: -1 would become 4294967295 ms, about 49 days.
  if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
}

std::string AudioDriverForTesting() {
  const char* driver = SDL_GetCurrentAudioDriver();
  // A std::string must not be built from a null pointer.
  return driver ? driver : "";
}

bool MakeSurfaceForTesting(bool freeIt) {
  SDL_Surface* surface = MakeSurface();
  if (!surface) return false;
  if (freeIt) SDL_FreeSurface(surface);
  return true;
}

void TapKeyForTesting(int code) {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    // The lowest scancode that maps to the code is used; with no match nothing is queued.
    if (KeyCodeFromScancode(scancode) != code) continue;
    SDL_Event event{};
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      event.type = type;
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&event);
    }
    return;
  }
}

}  // namespace kit
