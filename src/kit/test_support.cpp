#include "kit/test_support.h"

#include <SDL.h>

namespace kit {

void PauseForTesting(int milliseconds) {
  if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
}

std::string AudioDriverForTesting() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver ? driver : "";
}

}  // namespace kit
