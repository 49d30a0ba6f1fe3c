#pragma once
// Shared between the platform room's own modules only (src/kit/platform).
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

}  // namespace kit::internal
