#include "app/input_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/platform/input.h"
#include "kit/kit.h"
#include "kit/platform/resets.h"

namespace {

// Both ends of a sector count, so an angle on a boundary drives two directions.
bool InSector(int bit, int angle) {
  switch (bit) {
    case kit::kPadDown: return angle >= 22500 && angle <= 31500;
    case kit::kPadLeft: return angle >= 13500 && angle <= 22500;
    case kit::kPadRight: return angle <= 4500 || angle >= 31500;
    case kit::kPadUp: return angle >= 4500 && angle <= 13500;
    default: return false;
  }
}

// The pad buttons the game reads: shot on X, power on Y, and the shot type
// changed by the right shoulder or Start. Any of these, Back or a direction
// hands the steering to the pad.
constexpr int kPadShot = kit::kPadX;
constexpr int kPadPower = kit::kPadY;
constexpr int kPadChange = kit::kPadRightShoulder;
constexpr int kPadChangeToo = kit::kPadStart;
constexpr int kPadTakeOver[] = {kit::kPadUp,   kit::kPadDown, kit::kPadLeft,
                                kit::kPadRight, kPadShot,      kPadPower,
                                kPadChange,     kit::kPadBack, kPadChangeToo};

}  // namespace

int UpdateInput() {
  InputStateData& in = InputState;
  std::uint8_t keys[256];
  if (kit::ReadKeyStates(keys) != 0) return -1;
  const bool active = kit::IsWindowActive();
  for (int k = 0; k < 256; ++k) {
    in.keyState[k] = keys[k];
    in.keyCount[k] = (active && keys[k] != 0) ? in.keyCount[k] + 1 : 0;
  }

  if (kit::JoypadCount() > 0) {
    const std::uint32_t mask = kit::JoypadMask();
    int padAngle = kit::JoypadHatAngle(1);
    if (padAngle == -1) {
      int x = 0, y = 0;
      kit::JoypadStick(x, y);
      if (x * x + y * y > 10000) {
        padAngle = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                                    (-180.0) / std::numbers::pi * 100.0);
        if (padAngle < 0) padAngle += 36000;
      }
    }
    for (int b = 0; b < 32; ++b) {
      if (mask & (1u << b)) {
        ++in.padCount[b];
      } else if (b <= kit::kPadUp && padAngle != -1 && InSector(b, padAngle)) {
        ++in.padCount[b];
      } else {
        in.padCount[b] = 0;
      }
    }
    for (int b : kPadTakeOver)
      if (in.padCount[b] != 0) in.useJoypad = 1;
  }
  return 0;
}

int ControlHeldFrames(Control control) {
  const InputStateData& in = InputState;
  if (in.useJoypad == 1) {
    switch (control) {
      case Control::Left: return in.padCount[kit::kPadLeft];
      case Control::Right: return in.padCount[kit::kPadRight];
      case Control::Up: return in.padCount[kit::kPadUp];
      case Control::Down: return in.padCount[kit::kPadDown];
      case Control::Shot: return in.padCount[kPadShot];
      case Control::Power: return in.padCount[kPadPower];
      case Control::Change: return std::max(in.padCount[kPadChange], in.padCount[kPadChangeToo]);
    }
    return 0;
  }
  switch (control) {
    case Control::Left: return in.keyCount[kit::kKeyLeft];
    case Control::Right: return in.keyCount[kit::kKeyRight];
    case Control::Up: return in.keyCount[kit::kKeyUp];
    case Control::Down: return in.keyCount[kit::kKeyDown];
    case Control::Shot: return in.keyCount[kit::kKeyZ];
    case Control::Power: return in.keyCount[kit::kKeyX];
    case Control::Change: return in.keyCount[kit::kKeyC];
  }
  return 0;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith inputStateReset{kit::ResetStep::kState, [] {
  ResetInputState();
}};
}  // namespace
