#include "app/application.h"
#include "app/data_folder.h"

// Where `cmake --install` puts the game's data, set by the build.
#ifndef QUILLORB_INSTALLED_DATA_DIR
#define QUILLORB_INSTALLED_DATA_DIR ""
#endif

int main() {
  if (!EnterDataFolder(QUILLORB_INSTALLED_DATA_DIR)) return -1;
  return RunGame();
}
