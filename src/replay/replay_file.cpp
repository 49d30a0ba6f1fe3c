/*
 * Loads a script or replay from disk into a Run. Both loaders take their bytes through
 * ReadInputFile, which turns away paths that are not bounded plain files, and then refuse an empty
 * file. LoadRun picks the decoder by what the bytes look like, never by the file's name.
 */
#include "replay/replay_file.h"

#include <filesystem>
#include <system_error>

#include "kit/platform/regular_file.h"

namespace replay {

bool ReadInputFile(const std::string& path, std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  const fs::file_status status = fs::status(path, failure);
  if (status.type() == fs::file_type::not_found) {
    error = "no such file";
    return false;
  }
  if (status.type() == fs::file_type::directory) {
    error = "it is a folder, not a file";
    return false;
  }
  // When the status query itself failed, the type tells nothing, so that case falls through and
  // the read below decides.
  if (!failure && status.type() != fs::file_type::regular) {
    error = "it is not a plain file (a pipe, a device or a socket)";
    return false;
  }
  const std::uintmax_t size = fs::file_size(path, failure);
  if (!failure && size > kMaxFileBytes) {
    error = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  // The limit is passed again because the file can grow or be replaced between the checks above
  // and this read.
  const auto read = kit::ReadRegularFile(path, kMaxFileBytes);
  if (!read) {
    error = "it cannot be read";
    return false;
  }
  bytes.assign(read->begin(), read->end());
  return true;
}

namespace {

// The file's bytes, refusing an empty one.
bool ReadReplayBytes(const std::string& path, std::string& bytes, std::string& error) {
  if (!ReadInputFile(path, bytes, error)) return false;
  if (bytes.empty()) {
    error = "it is empty";
    return false;
  }
  return true;
}

}  // namespace

bool LoadRun(const std::string& path, std::uint32_t frames, Run& run, std::string& error) {
  std::string bytes;
  if (!ReadReplayBytes(path, bytes, error)) return false;
  if (LooksBinary(bytes)) return Decode(bytes, run, error);
  // A script has no NUL byte, so one here means some other binary format, which must not reach the
  // text parser.
  if (bytes.find('\0') != std::string::npos) {
    error = "it is neither a Quillorb replay nor an input script";
    return false;
  }
  return FromText(bytes, frames, run, error);
}

bool LoadBinaryRun(const std::string& path, Run& run, std::string& error) {
  std::string bytes;
  return ReadReplayBytes(path, bytes, error) && Decode(bytes, run, error);
}

}  // namespace replay
