#pragma once
// The one window: its settings, focus, fullscreen and size. The kit opens
// and closes it with its start and shutdown (kit/kit.h).
#include <string>
#include <vector>

namespace kit {

struct WindowSettings {
  int width = 800;
  int height = 600;
  int colourDepth = 32;
  std::string caption;
  bool resizable = true;         // resizable by its border, picture scaled to fit
  bool runWhileInactive = true;  // keep running and timing without the focus
  bool waitForVsync = false;     // pacing is ours, not the display's
  // The window's icon: iconSide rows of iconSide pixels, each 0xAARRGGBB; none when empty.
  int iconSide = 0;
  std::vector<unsigned> icon;
};

// Spares SDL's start work the game has no use for. It changes the
// environment: call it before any thread is started.
// - The game reads keys, never typed text, so the X input method need not
//   parse the locale's compose table (some 15 ms of the first frame).
// - Where no session bus can be found (no address given, none in
//   XDG_RUNTIME_DIR, no dbus-launch to start one), libdbus is told so, rather
//   than forking to look for dbus-launch: a fork that then costs the first
//   frame every page the game writes to again (10-30 ms on a busy machine).
void PrepareProcess();
// Whether libdbus could reach a session bus: an address given, the per-user
// socket, or a dbus-launch in folders (a list like PATH) to start one.
bool SessionBusMayBeFound(const std::string& folders);

// Whether the game window has the input focus. A scripted run may force an
// answer (kit/platform/sim_hooks.h).
bool IsWindowActive();

// Switches between the window and the whole desktop. The picture keeps its
// shape in either, letterboxed; the mouse pointer is hidden while fullscreen.
// Returns 0, or -1 when the display refused (the window stays as it was).
int ToggleFullscreen();
bool IsFullscreen();
bool IsMousePointerShown();

int ScreenWidth();
int ScreenHeight();

}  // namespace kit
