/*
 * Offers each line to two independent sinks, a list in memory while capturing and standard error
 * while enabled; with both off it is dropped.
 */
#include "kit/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {
bool fileEnabled = true;
bool capture = false;
std::vector<std::string> captured;
}  // namespace

void SetLogFileEnabled(bool enabled) { fileEnabled = enabled; }
bool IsLogFileEnabled() { return fileEnabled; }

void AddLogLine(const std::string& text) {
  if (capture) captured.push_back(text);
  if (fileEnabled) std::fputs(text.c_str(), stderr);
}

bool LogRequestedByEnvironment() {
  const char* value = std::getenv("QUILLORB_LOG");
  return value && std::strcmp(value, "1") == 0;
}

void LogFailure(const std::string& what, const char* explanation) {
  // Null and empty explanations both take the fallback text.
  const std::string why = explanation && *explanation ? explanation : "no reason given";
  AddLogLine("kit: " + what + ": " + why + "\n");
}

void CaptureLogForTesting(bool on) {
  capture = on;
  // Switching capture off clears too, so read CapturedLog before that call.
  captured.clear();
}

const std::vector<std::string>& CapturedLog() { return captured; }

}  // namespace kit
