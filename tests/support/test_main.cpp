#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Everything runs headless, whatever the machine has.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
