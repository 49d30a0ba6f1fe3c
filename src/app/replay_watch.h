#pragma once
#include <string>

// quillorb --replay FILE (or "last", the newest recorded): plays the run in
// the window with its music and sounds, as it was played; the save is never
// written. Escape ends it, P pauses it; the player's other keys do nothing.
// Returns 0 once it has played, 2 when the replay cannot be used (one line
// on standard error says why), -1 when the game cannot start.
int WatchReplay(const std::string& what);
