#pragma once
// The file system as the game and the kit need it beyond reading assets
// (regular_file.h): which file a path names, reading at an offset, and
// replacing a file whole. Each target has its own (files_posix.cpp,
// files_windows.cpp); the browser's C library is POSIX.
#include <compare>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Which file this is, and as it was last written: a file replaced or
// rewritten under the same name has another identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  auto operator<=>(const FileIdentity&) const = default;
};
// Of the file the path names (links followed), or nothing when it cannot be examined.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// Of a descriptor from OpenRegularFile.
std::optional<FileIdentity> IdentifyOpenFile(int fd);
// Up to count bytes of the file from the given offset; fewer where it ends
// or a read fails.
std::vector<std::uint8_t> ReadFileAt(int fd, std::uint64_t from, std::size_t count);
void CloseFile(int fd);
namespace internal {
// A stream for reading the descriptor, which it then owns; nullptr on failure.
std::FILE* DescriptorStream(int fd);
}  // namespace internal

// Makes the folder (one level) unless it is there.
void MakeFolder(const std::string& path);
// Whether files can be made in the folder.
bool FolderWritable(const std::string& path);

// Replaces the file at the path (a link's target where the path is a link)
// with these bytes atomically: written to a fresh temporary file beside it
// (its name, a dot and six letters or digits), flushed to the disk, then
// renamed over it, so a crash or a full disk never leaves it half written. An
// existing file keeps its permissions; a new one gets 0644 less the mask. A
// pipe, a device or a folder in its place is never replaced. Temporary files
// left by a copy of the game that was killed are removed first, but only
// those no running copy is still writing (untouched for a minute). Empty on
// success, otherwise what failed; the old file then stays as it was.
std::string ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The user's home folder (HOME, else the user database), or empty.
std::string HomeFolder();
// The running program's own file, or empty where the system does not say.
std::string ProgramPath();

}  // namespace kit
