#pragma once
// Shared between the platform room's own modules only (src/kit/platform).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

namespace kit::internal {

// SDL's joystick start (a scan of the devices) costs the first frame some
// 5 ms, so joypads start with the first pass's events, once that frame is
// out; until then no pad is there. Pads added later arrive as events.
void StartJoypadsOnce();
// Called as each event pump begins (starts the joypads once, forgets the
// keys tapped during the pump before), then with each event it takes.
void BeforeInputEvents();
void HandleInputEvent(const SDL_Event& event);

// The folder search's view of the file system, one implementation a target.
// The names in the folder but "." and "..", in no order; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
// Whether the name fits the pattern (*, ? and [...] as the shell has them),
// ignoring case as the game's original file system did.
bool NameMatches(const std::string& pattern, const std::string& name);
// For a path naming a folder (links followed), which folder it is; nothing
// for anything else.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdentity(const std::string& path);
// Whether anything is at the path (links followed).
bool PathExists(const std::string& path);

// Whether the environment names a display boxes can be shown on, before SDL
// has started.
bool DisplayInEnvironment();
// Shows the error box and waits until it is closed: 0 once closed, -1 when
// none could be shown. SDL's box on the desktop, the system's own on Windows.
int ShowSystemErrorBox(const std::string& caption, const std::string& text, SDL_Window* parent);

// What the tests switch (kit/platform/platform_testing.h); the reset turns
// each back off.
// Keeps every log line for CapturedLog, from empty; false stops keeping them.
void CaptureLog(bool on);
// Every error box goes here instead of a window or standard error; empty
// shows them again.
void SetErrorBoxSink(std::function<void(const std::string&, const std::string&)> sink);
// ReadKeyStates fails as a keyboard that cannot be read does.
void FailKeyboardReads(bool fail);

}  // namespace kit::internal
