#pragma once
// Where the game finds its data: the folder holding its res/. Every asset is
// read as ./res/..., so the game works from inside that folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folders res/ must hold to count as the game's: gui, bg, se, sound, bgm,
// me and font. What is inside them may still be missing, and then draws or
// plays nothing as ever; a res/ without them is someone else's folder.
bool HoldsGameData(const std::filesystem::path& folder);
// Where to look, in order and without repeats: the working directory, the
// executable's folder, the data folder of an install around the executable
// (<bin>/../share/quillorb) and the one the build installs to (may be empty).
std::vector<std::filesystem::path> DataFolderCandidates(const std::filesystem::path& workingDir,
                                                        const std::filesystem::path& executableDir,
                                                        const std::string& installedDataDir);
std::optional<std::filesystem::path> FindDataFolder(
    const std::vector<std::filesystem::path>& candidates);
// Finds the data and makes its folder the working directory. Data found
// anywhere but the working directory belongs to an installed game, which keeps
// its save in the user's data folder. Returns false, after saying so on
// standard error and in a message box, when no folder holds the game's res/.
bool EnterDataFolder(const std::string& installedDataDir);
