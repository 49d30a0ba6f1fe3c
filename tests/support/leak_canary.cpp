// A surface we forget to free, made through SDL while the kit runs headless,
// for tests/scripts/leak_check.sh: the sanitizer build must report it with the
// project's leak suppressions in force. With --free it is freed, and nothing
// may be reported. SDL itself is the kit's: the test support part makes the surface.
#include <cstring>

#include "kit/test_support.h"
#include "kit/kit.h"

int main(int argc, char** argv) {
  const bool free = argc > 1 && std::strcmp(argv[1], "--free") == 0;
  kit::WindowSettings settings;
  settings.caption = "leak canary";
  if (kit::Start(settings) != 0) return 2;
  if (!kit::MakeSurfaceForTesting(free)) return 2;
  kit::Shutdown();
  return 0;
}
