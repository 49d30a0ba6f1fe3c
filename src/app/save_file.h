#pragma once
// The player's level, kept between runs in level.dat in the save folder
// (./save, or the user's data folder for an installed game: save_location.h).
#include <cstddef>
#include <string>
#include <string_view>

// Only the start of the first line matters; a huge or binary file is never read whole.
inline constexpr std::size_t kMaxSaveLineBytes = 4096;

// Reads an integer at the start of text the way formatted stream input does.
// Returns false for no digits or a value outside 32 bits.
bool ParseInt(const std::string& text, int& value);
// The level held by the first bytes of a save file: its first line (at most
// kMaxSaveLineBytes of it) read by ParseInt. False when it holds none.
bool LevelFromSaveBytes(std::string_view bytes, int& level);
void LoadLevel();
// Keeps GameState.level in level.dat. A save that fails says so in one line on
// standard error and returns false; the old file stays as it was.
bool SaveLevel();
// Whether the last save of this run failed: the game's end then says the
// level was not kept.
bool LastSaveFailed();
// The simulator switches writing off so scripted runs never touch the player's save.
void SetSavingEnabled(bool enabled);
