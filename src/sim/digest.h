#pragma once
// The state digest lives with the replays, which check runs by it.
#include "replay/state_digest.h"
