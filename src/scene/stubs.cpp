// Placeholder until the scenes land.
#include "scene/stage.h"
#include "scene/title.h"
int UpdateTitle() { return 0; }
int UpdateStage() { return 0; }
