#include "app/save_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "shared/game_state.h"
#include "app/save_location.h"
#include "kit/platform/files.h"
#include "kit/platform/platform.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/resets.h"

namespace {

// The folder is chosen at start-up (save_location.h); without one (empty), the
// path is empty and nothing is read or written.
std::string SavePath() { return SaveFolder().empty() ? "" : SaveFolder() + "/level.dat"; }
bool savingEnabled = true;
bool lastSaveFailed = false;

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
  const std::optional<std::string> start = kit::ReadRegularFileStart(savePath, kMaxSaveLineBytes);
  int level = 0;
  if (start && LevelFromSaveBytes(*start, level)) GameState.level = level;
}

void SetSavingEnabled(bool enabled) { savingEnabled = enabled; }

// The file is replaced atomically (kit::ReplaceFileAtomically), so a crash or
// a full disk never leaves a broken save. A failure keeps the old file and is
// said in one line; the game goes on either way.
bool SaveLevel() {
  if (!savingEnabled) return true;
  const std::string savePath = SavePath();
  if (savePath.empty()) return true;  // said when the folder was chosen
  kit::MakeFolder(SaveFolder());  // a missing folder would silently lose the level
  const std::string problem = kit::ReplaceFileAtomically(savePath, std::to_string(GameState.level) + "\n");
  kit::FlushWrittenFiles();
  lastSaveFailed = !problem.empty();
  if (lastSaveFailed) {
    std::fprintf(stderr, "quillorb: the level could not be saved in '%s': %s\n", savePath.c_str(), problem.c_str());
    std::fflush(stderr);
  }
  return !lastSaveFailed;
}

bool LastSaveFailed() { return lastSaveFailed; }

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith savingReset{kit::ResetStep::kState, [] {
  SetSavingEnabled(true);
  lastSaveFailed = false;
}};
}  // namespace
