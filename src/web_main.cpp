// The game in a browser: main.cpp's start-up and main-loop pass, one pass per
// animation frame of the page. The page preloads res/ and the sound font and
// keeps ./save in IndexedDB (web/index.html).
#include "app/application.h"
#include "shared/game_state.h"
#include "kit/platform/platform.h"

int main() {
  if (StartKitAndDevices() != 0) return -1;
  GameState.frameCount = 0;
  InitGame();
  kit::RunFrames([] { return MainLoopPass(); }, [] { ShutdownGame(); });
  return 0;
}
