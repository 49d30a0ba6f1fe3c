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
std::string lastFailure;
// Lines come from the picture decoder's thread too.
std::mutex logLock;
}  // namespace

void SetLogFileEnabled(bool enabled) { fileEnabled = enabled; }
bool IsLogFileEnabled() { return fileEnabled; }

void AddLogLine(const std::string& text) {
  std::lock_guard<std::mutex> hold(logLock);
  if (capture) captured.push_back(text);
  if (fileEnabled) std::fputs(text.c_str(), stderr);
}

bool LogRequestedByEnvironment() {
  const char* value = Environment("QUILLORB_LOG");
  return value && std::strcmp(value, "1") == 0;
}

void LogFailure(const std::string& what, const char* explanation) {
  const std::string why = explanation && *explanation ? explanation : "no reason given";
  {
    std::lock_guard<std::mutex> hold(logLock);
    lastFailure = what + ": " + why;
  }
  AddLogLine("kit: " + what + ": " + why + "\n");
}

std::string LastFailure() {
  std::lock_guard<std::mutex> hold(logLock);
  return lastFailure;
}

namespace internal {
void CaptureLog(bool on) {
  std::lock_guard<std::mutex> hold(logLock);
  lastFailure.clear();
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
