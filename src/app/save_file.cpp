#include "app/save_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/game_state.h"
#include "app/save_location.h"

namespace {

// The folder is chosen at start-up (save_location.h); without one (empty), every
// path is empty and nothing is read or written.
std::string SavePath() { return SaveFolder().empty() ? "" : SaveFolder() + "/level.dat"; }
std::string TempPath() { return SaveFolder().empty() ? "" : SaveFolder() + "/level.dat.tmp"; }
// Only the start of the first line matters; a huge or binary file is never read whole.
constexpr std::size_t kMaxLineBytes = 4096;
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

void LoadLevel() {
  std::FILE* file = std::fopen(SavePath().c_str(), "rb");
  if (!file) return;
  std::string line;
  int c;
  while (line.size() < kMaxLineBytes && (c = std::fgetc(file)) != EOF && c != '\n')
    line.push_back(static_cast<char>(c));
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) return;
  int level = 0;
  if (ParseInt(line, level)) GameState.level = level;
}

void SetSavingEnabled(bool enabled) { savingEnabled = enabled; }

// The file is replaced atomically: written beside it, flushed to disk, then
// renamed over it, so a crash or a full disk never leaves a broken save.
void SaveLevel() {
  if (!savingEnabled) return;
  const std::string savePath = SavePath(), tempPath = TempPath();
  mkdir(SaveFolder().c_str(), 0755);  // a missing folder would silently lose the level
  const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const bool ok = WriteAll(fd, std::to_string(GameState.level) + "\n") && fsync(fd) == 0;
  if (close(fd) != 0 || !ok) {
    unlink(tempPath.c_str());
    return;
  }
  if (std::rename(tempPath.c_str(), savePath.c_str()) != 0) unlink(tempPath.c_str());
}
