// Placeholder until the scenes land.
#include "scene/stage.h"
#include "scene/title.h"

int UpdateStage() { return 0; }
