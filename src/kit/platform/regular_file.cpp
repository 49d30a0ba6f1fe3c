// Reading plain files, on every target: what differs (opening a descriptor
// and checking what it is) is in files_posix.cpp and files_windows.cpp.
#include "kit/platform/regular_file.h"

#include <cstdio>

#include <SDL.h>

#include "kit/platform/files.h"

namespace kit {

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uintmax_t maxBytes) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  const std::optional<FileIdentity> file = IdentifyOpenFile(fd);
  if (file && static_cast<std::uintmax_t>(file->size) <= maxBytes) {
    bytes = ReadFileAt(fd, 0, static_cast<std::size_t>(file->size));
    if (bytes->size() < static_cast<std::size_t>(file->size)) bytes.reset();  // the file shrank under us
  }
  CloseFile(fd);
  return bytes;
}

std::optional<std::string> ReadRegularFileStart(const std::string& path, std::size_t maxBytes) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  const std::vector<std::uint8_t> bytes = ReadFileAt(fd, 0, maxBytes);
  CloseFile(fd);
  return std::string(bytes.begin(), bytes.end());
}

namespace internal {

SDL_RWops* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  std::FILE* file = DescriptorStream(fd);
  if (!file) {
    CloseFile(fd);
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
  if (!stream) std::fclose(file);
  return stream;
}

}  // namespace internal
}  // namespace kit
