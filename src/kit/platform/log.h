#pragma once
// The kit's log. The game switches the log file off at start-up unless the
// developer's switch QUILLORB_LOG=1 is set, so lines are normally only kept
// when a test captures them.
#include <string>
#include <vector>

namespace kit {

void SetLogFileEnabled(bool enabled);  // when on, lines go to standard error
bool IsLogFileEnabled();
void AddLogLine(const std::string& text);
// True when the environment holds QUILLORB_LOG=1.
bool LogRequestedByEnvironment();

// A failure inside the kit, logged with the library's own explanation (SDL's
// error text, which SDL_image, SDL_mixer and SDL_ttf report through too) as the
// line "kit: <what>: <explanation>".
void LogFailure(const std::string& what, const char* explanation);
// The last failure logged so, as "<what>: <explanation>", whether or not the
// log is on; empty when there was none.
std::string LastFailure();

// The lines logged while the tests capture the log (kit/test_support.h).
const std::vector<std::string>& CapturedLog();

}  // namespace kit
