#pragma once
// Where the save lives. A game run beside its own res/ keeps ./save, as it
// always has; an installed game keeps its save in the user's data folder,
// $XDG_DATA_HOME/quillorb/save (by default ~/.local/share/quillorb/save).
#include <string>

// The folder holding level.dat: "./save" unless UseUserSaveFolder chose another.
const std::string& SaveFolder();
// The user's save folder for these values of XDG_DATA_HOME and HOME (either may
// be null); a relative XDG_DATA_HOME is ignored. Empty when neither gives one.
std::string UserSaveFolder(const char* xdgDataHome, const char* home);
// Moves the save to the user's data folder and creates that folder. When it
// cannot be created or written, says so in one line on standard error and
// turns saving off: the game runs on and this run's level is not kept.
void UseUserSaveFolder();
// Back to ./save (tests).
void UseWorkingSaveFolder();
