#pragma once
// The kit's log. The game switches the log file off at start-up unless the
// developer's switch QUILLORB_LOG=1 is set, so lines are normally only kept
// when a test captures them.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

void SetLogFileEnabled(bool enabled);  // when on, lines go to standard error
bool IsLogFileEnabled();
// Never throws: lines are added on the paths where memory has run out.
void AddLogLine(std::string_view text) noexcept;
// True when the environment holds QUILLORB_LOG=1.
bool LogRequestedByEnvironment();

// A failure inside the kit, logged with the library's own explanation (SDL's
// error text, which SDL_image, SDL_mixer and SDL_ttf report through too) as the
// line "kit: <what>: <explanation>".
// Allocates nothing; a line longer than about 500 bytes is cut.
void LogFailure(std::string_view what, const char* explanation) noexcept;
// The last failure logged so, as "<what>: <explanation>", whether or not the
// log is on; empty when there was none.
std::string LastFailure();

// The lines logged while the tests capture the log (kit/test_support.h).
const std::vector<std::string>& CapturedLog();

}  // namespace kit
