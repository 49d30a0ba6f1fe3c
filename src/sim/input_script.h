#pragma once
// Input scripts are the readable form of a replay; they live with the replays.
#include "replay/input_script.h"
