#pragma once
// The kit's log. The game switches the log file off at start-up, so lines are
// only kept when a test captures them.
#include <string>
#include <vector>

namespace kit {

void SetLogFileEnabled(bool enabled);  // when on, lines go to standard error
void AddLogLine(const std::string& text);

void CaptureLogForTesting(bool capture);
const std::vector<std::string>& CapturedLog();

}  // namespace kit
