#include "kit/log.h"

#include <cstdio>

namespace kit {
namespace {
bool fileEnabled = true;
bool capture = false;
std::vector<std::string> captured;
}  // namespace

void SetLogFileEnabled(bool enabled) { fileEnabled = enabled; }

void AddLogLine(const std::string& text) {
  if (capture) captured.push_back(text);
  if (fileEnabled) std::fputs(text.c_str(), stderr);
}

void CaptureLogForTesting(bool on) {
  capture = on;
  captured.clear();
}

const std::vector<std::string>& CapturedLog() { return captured; }

}  // namespace kit
