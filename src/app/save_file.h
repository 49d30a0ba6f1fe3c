#pragma once
// The player's level, kept between runs in level.dat in the save folder
// (./save, or the user's data folder for an installed game: save_location.h).
#include <string>

// Reads an integer at the start of text the way formatted stream input does.
// Returns false for no digits or a value outside 32 bits.
bool ParseInt(const std::string& text, int& value);
void LoadLevel();
void SaveLevel();
// The simulator switches writing off so scripted runs never touch the player's save.
void SetSavingEnabled(bool enabled);
