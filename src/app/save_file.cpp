#include "app/save_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/game_state.h"
#include "app/save_location.h"
#include "kit/platform/platform.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/resets.h"

namespace {

// The folder is chosen at start-up (save_location.h); without one (empty), the
// path is empty and nothing is read or written.
std::string SavePath() { return SaveFolder().empty() ? "" : SaveFolder() + "/level.dat"; }
// Links followed at most, as the system itself allows.
constexpr int kMaxLinkHops = 40;
bool savingEnabled = true;

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file a save path really names: a link is followed hop by hop, so the
// link itself stays and its target is what gets replaced. Empty for a chain
// of links that does not end.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return {};
    if (next.is_relative()) next = std::filesystem::path(path).parent_path() / next;
    path = next.string();
  }
  return {};
}

// The temporary files a save leaves when the game is killed between making
// one and renaming it: the target's name, a dot and six letters or digits.
void RemoveLeftTemporaries(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string prefix = path.filename().string() + ".";
  std::error_code error;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    struct stat info {};
    if (lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(it->path().c_str());
  }
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

}  // namespace

bool ParseInt(const std::string& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  long long magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  const long long result = negative ? -magnitude : magnitude;
  if (result > INT_MAX || result < INT_MIN) return false;
  value = static_cast<int>(result);
  return true;
}

bool LevelFromSaveBytes(std::string_view bytes, int& level) {
  const std::size_t lineEnd = std::min(bytes.find('\n'), kMaxSaveLineBytes);
  return ParseInt(std::string(bytes.substr(0, lineEnd)), level);
}

void LoadLevel() {
  // A pipe, a device or a folder in the save's place reads as no save at all.
  const std::string savePath = SavePath();
  if (savePath.empty()) return;
  const int fd = kit::OpenRegularFile(savePath);
  if (fd < 0) return;
  std::string start;
  char buffer[512];
  while (start.size() < kMaxSaveLineBytes && start.find('\n') == std::string::npos) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kMaxSaveLineBytes - start.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return;
    }
    if (n == 0) break;
    start.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  int level = 0;
  if (LevelFromSaveBytes(start, level)) GameState.level = level;
}

void SetSavingEnabled(bool enabled) { savingEnabled = enabled; }

// The file is replaced atomically: written to a fresh temporary file beside
// it, flushed to disk, then renamed over it, so a crash or a full disk never
// leaves a broken save. Every failure keeps the old file and removes the
// temporary one; the game goes on either way.
void SaveLevel() {
  if (!savingEnabled) return;
  const std::string savePath = SavePath();
  if (savePath.empty()) return;
  mkdir(SaveFolder().c_str(), 0755);  // a missing folder would silently lose the level
  const std::string target = FollowLinks(savePath);
  if (target.empty()) return;
  mode_t mode = NewFileMode();
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return;  // a pipe, a device or a folder is never replaced
    mode = info.st_mode & 0777;
  } else if (errno != ENOENT) {
    return;
  }
  RemoveLeftTemporaries(target);
  std::string temp = target + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  const bool ok = fchmod(fd, mode) == 0 &&
                  WriteAll(fd, std::to_string(GameState.level) + "\n") && fsync(fd) == 0;
  if (close(fd) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) unlink(temp.c_str());
  kit::FlushWrittenFiles();
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith savingReset{kit::ResetStep::kState, [] {
  SetSavingEnabled(true);
}};
}  // namespace
