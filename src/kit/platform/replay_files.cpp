/*
 * Makes folders, and writes, lists and removes files, through the error_code forms of the file
 * system calls. A write fills a temporary file beside the target and then renames it over the
 * target, so a reader finds either the old content or the complete new one.
 */
#include "kit/platform/replay_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace kit {

bool MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // Asked afresh, because create_directories also returns false for a folder that was already
  // there.
  return std::filesystem::is_directory(path, error);
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Its own temporary name: another copy of the game may be writing beside it.
  const std::string temporary =
      path + ".part" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing flushes the buffered bytes, so a full disk may show only here. It comes first in the
  // test so that a short write still closes the file.
  if (std::fclose(out) != 0 || !written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

std::vector<std::string> FilesInFolder(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    // With the suffix ".rpl", "a.rpl" is listed, but neither a bare ".rpl" nor a leftover
    // "a.rpl.part123".
    if (it->is_regular_file(ignored) && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::remove(path, error);
}

}  // namespace kit
