#include "kit/platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/platform/platform.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {
bool fileEnabled = true;
bool capture = false;
std::vector<std::string> captured;
// Kept in place, not in a string: a failure is often that memory ran out, and
// noting it must not need any.
char lastFailure[512] = "";
// Lines come from the picture decoder's and the font loader's threads too.
std::mutex logLock;

// Copies text into the fixed buffer, cut to fit and always terminated.
void CopyInto(char* buffer, std::size_t size, std::string_view text) {
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}
}  // namespace

void SetLogFileEnabled(bool enabled) { fileEnabled = enabled; }
bool IsLogFileEnabled() { return fileEnabled; }

void AddLogLine(std::string_view text) noexcept {
  std::lock_guard<std::mutex> hold(logLock);
  if (capture) {
    try {
      captured.emplace_back(text);
    } catch (...) {
      // A test that runs out of memory misses the line; the game never captures.
    }
  }
  if (fileEnabled) std::fwrite(text.data(), 1, text.size(), stderr);
}

bool LogRequestedByEnvironment() {
  const char* value = Environment("QUILLORB_LOG");
  return value && std::strcmp(value, "1") == 0;
}

void LogFailure(std::string_view what, const char* explanation) noexcept {
  const char* why = explanation && *explanation ? explanation : "no reason given";
  // "kit: <what>: <why>\n", on the stack: a line as long as the buffer is cut.
  char line[sizeof lastFailure + 8];
  const int length = std::snprintf(line, sizeof line, "kit: %.*s: %s\n", static_cast<int>(what.size()),
                                   what.data(), why);
  if (length < 0) return;
  std::size_t used = static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length) : sizeof line - 1;
  if (line[used - 1] != '\n') line[used - 1] = '\n';
  {
    std::lock_guard<std::mutex> hold(logLock);
    CopyInto(lastFailure, sizeof lastFailure, std::string_view(line + 5, used - 6));
  }
  AddLogLine(std::string_view(line, used));
}

std::string LastFailure() {
  std::lock_guard<std::mutex> hold(logLock);
  try {
    return lastFailure;
  } catch (...) {
    return {};
  }
}

namespace internal {
void CaptureLog(bool on) {
  std::lock_guard<std::mutex> hold(logLock);
  lastFailure[0] = '\0';
  capture = on;
  captured.clear();
}
}  // namespace internal

const std::vector<std::string>& CapturedLog() { return captured; }

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith logReset{ResetStep::kSettings, [] {
  internal::CaptureLog(false);
  SetLogFileEnabled(true);
}};
}  // namespace

}  // namespace kit
