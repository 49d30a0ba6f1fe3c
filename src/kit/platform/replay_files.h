#pragma once
// The few folder and file operations the replays need: a folder made, a file
// written whole (under a temporary name, then renamed, so a half-written
// replay never stands under its own name), a folder's files listed, one removed.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// True when the folder exists or could be made, with its parents.
bool MakeFolders(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The names (not paths) of the plain files in the folder ending in suffix, ascending.
std::vector<std::string> FilesInFolder(const std::string& folder, const std::string& suffix);
bool RemoveFile(const std::string& path);

}  // namespace kit
