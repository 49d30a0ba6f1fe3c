/*
 * Times frames against the start of a 60-frame cycle, not against the previous frame, so rounding
 * to whole milliseconds does not build up.
 */
#include "app/frame_pacing.h"

#include <cmath>

#include "shared/game_state.h"
#include "kit/platform/clock.h"
#include "kit/platform/resets.h"

FramePacingState& FramePacing() {
  static FramePacingState state;
  return state;
}

void WaitForNextFrame() {
  FramePacingState& p = FramePacing();
  const int startedCycleFrame = p.cycleFrame;
  if (p.cycleFrame == 0 && p.lastFrameTime == 0) {
    GameState.frameSkip = 0;
  } else {
    int wait;
    if (p.cycleFrame == 0) {
      wait = p.cycleStart + 1000 - kit::NowMs();
    } else {
      // Rounded up from the cycle's start: frame 1 is due after 17 ms, frame 2 after 34, frame 3
      // after 50.
      wait = static_cast<int>(std::ceil(p.cycleFrame * 1000.0 / 60.0)) + p.cycleStart -
             kit::NowMs();
    }
    if (wait > 0) {
      const int t0 = kit::NowMs();
      for (int slept = 0; slept < wait; slept = kit::NowMs() - t0) kit::SleepMs(wait - slept);
    }
    if (wait < -1) {
      // Late frames count 1 to 6; the seventh in a row returns to 0.
      if (++GameState.frameSkip > 6) GameState.frameSkip = 0;
    } else {
      GameState.frameSkip = 0;
    }
  }
  const int t = kit::NowMs();
  if (startedCycleFrame == 0) p.cycleStart = t;
  p.lastFrameTime = t;
  p.cycleFrame = (p.cycleFrame + 1) % 60;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith framePacingReset{kit::ResetStep::kState, [] {
  ResetFramePacing();
}};
}  // namespace
