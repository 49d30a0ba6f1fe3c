#pragma once
// What tests need of the kit beyond the game's own operations: the switches
// and counters of each room, the scripted run's hooks, and what they need of
// SDL itself. Built into a library of its own that only the tests link, so
// tests never include SDL and the game's headers hold no test hooks.
#include <string>

#include "kit/platform/platform_testing.h"
#include "kit/platform/sim_hooks.h"
#include "kit/render/render_testing.h"
#include "kit/sound/sound_testing.h"

namespace kit {

// Waits on the real clock, whatever the kit's clock has been replaced with:
// sound plays in real time, even on the dummy and disk drivers.
void PauseForTesting(int milliseconds);
// The audio driver SDL opened ("dummy", "disk", ...), empty when none is open.
std::string AudioDriverForTesting();
// Makes a small surface through SDL and frees it only when asked to: the leak
// check's canary, which the sanitizer build must report when it is forgotten.
// False when SDL could not make one.
bool MakeSurfaceForTesting(bool freeIt);
// Queues a press and a release of the key with this game key code, as a
// player's short tap reaches SDL; the next event pump takes both.
void TapKeyForTesting(int code);

}  // namespace kit
