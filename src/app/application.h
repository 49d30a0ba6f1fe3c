#pragma once
#include <functional>

// The whole life of the program: start-up, the main loop and shutdown.

// Runs the game; returns 0 after a normal shutdown, -1 when the kit or the MIDI device cannot start.
int RunGame();

// The pieces of RunGame, for the simulator and the tests.
int StartKitAndDevices();  // 0, or -1 after the failure's message box
// Hands the lower layers what they ask of app: the dragon's controls, the
// music's error report and the stage's save. InitGame starts with it.
void ConnectLayers();
void InitGame();
// The simulator runs the same pass without pacing, and may skip all drawing.
struct LoopOptions {
  bool pace = true;
  bool draw = true;
  std::function<void()> beforePresent;  // sees the finished picture of a drawn frame
};

// One pass of the main loop. Returns false when the loop ends (Escape or a closed window).
bool MainLoopPass(const LoopOptions& options = {});
void ShutdownGame();
