#pragma once
// Shared between the platform room's own modules only (src/kit/platform).
#include <functional>
#include <string>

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
