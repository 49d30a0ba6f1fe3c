#pragma once
// Opening asset and save files for reading. Only plain files qualify: a pipe
// would wait for a writer that never comes, a device may never end, and a
// directory is no file. The file is opened without blocking and only then
// examined, so nothing can swap the file between the check and the read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace kit {

// A descriptor open for reading on the plain file at the path (links are
// followed), or -1 for a missing file or anything but a plain file. The caller
// closes it.
int OpenRegularFile(const std::string& path);
// The whole plain file's bytes, or nothing for what OpenRegularFile refuses, a
// file over maxBytes, or a failed read.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path,
                                                         std::uintmax_t maxBytes);
// At most the first maxBytes of the plain file, or nothing for what
// OpenRegularFile refuses or a failed read.
std::optional<std::string> ReadRegularFileStart(const std::string& path, std::size_t maxBytes);

namespace internal {
// The same file as an SDL stream that closes itself, or nullptr.
SDL_RWops* OpenRegularFileStream(const std::string& path);
}  // namespace internal

}  // namespace kit
