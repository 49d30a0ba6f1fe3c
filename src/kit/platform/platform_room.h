#pragma once
// What the kit's start-up (src/kit/kit.cpp) asks of the platform room.

namespace kit {
struct WindowSettings;
}  // namespace kit

namespace kit::internal {

// Starts SDL and opens the window. Returns 0, or -1 with the failure logged;
// where SDL had started, beforeSdlQuits runs before SDL quits again.
int OpenWindow(const WindowSettings& settings, void (*beforeSdlQuits)());
// Closes the window and quits SDL (but for a lost display, whose window and
// video are left to the end of the process).
void CloseWindow();

// What one event pump saw of the window.
struct PumpedEvents {
  bool closed = false;         // the window was closed, now or before
  bool surfaceChanged = false; // resized, shown or uncovered
};
// Handles the pending events: the window's here, the rest as input.
PumpedEvents PumpWindowEvents();
// Lets go of the joypads.
void StopInput();

}  // namespace kit::internal
