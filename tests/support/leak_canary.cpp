// A surface we forget to free, made through SDL while the kit runs headless,
// for tests/scripts/leak_check.sh: the sanitizer build must report it with the
// project's leak suppressions in force. With --free it is freed, and nothing
// may be reported. Test support of the kit, so it may use SDL itself.
#include <SDL.h>

#include <cstring>

#include "kit/window.h"

namespace {

// Out of line, so no copy of the pointer lingers in main's frame.
[[gnu::noinline]] SDL_Surface* MakeSurface() {
  return SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

int main(int argc, char** argv) {
  const bool free = argc > 1 && std::strcmp(argv[1], "--free") == 0;
  kit::WindowSettings settings;
  settings.caption = "leak canary";
  if (kit::Start(settings) != 0) return 2;
  SDL_Surface* surface = MakeSurface();
  if (!surface) return 2;
  if (free) SDL_FreeSurface(surface);
  surface = nullptr;
  kit::Shutdown();
  return 0;
}
