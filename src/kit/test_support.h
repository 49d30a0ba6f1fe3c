#pragma once
// What tests need of SDL beyond the game's own kit operations. Built into a
// library of its own that only the tests link, so tests never include SDL.
#include <string>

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
// Whether a sound's samples are decoded yet (a compressed one waits for its
// first play). False for an unknown handle.
bool IsSoundDecodedForTesting(int handle);
// Queues a press and a release of the key with this game key code, as a
// player's short tap reaches SDL; the next event pump takes both.
void TapKeyForTesting(int code);

}  // namespace kit
