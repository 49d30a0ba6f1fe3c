#pragma once
// Paces the main loop at 60 frames per second by its own clock and sets
// GameState.frameSkip when the program falls behind.

void WaitForNextFrame();

struct FramePacingState {
  int cycleFrame = 0;
  int cycleStart = 0;
  int lastFrameTime = 0;
};
FramePacingState& FramePacing();
inline void ResetFramePacing() { FramePacing() = FramePacingState{}; }
