#pragma once
// Per-frame hold counters for the keyboard and joypad 1.
#include <array>
#include <cstdint>

#include "object/controls.h"

struct InputStateData {
  std::array<std::uint8_t, 256> keyState{};
  std::array<int, 256> keyCount{};
  std::array<int, 32> padCount{};
  int useJoypad = 0;
};

inline InputStateData InputState;
inline void ResetInputState() { InputState = InputStateData{}; }

// Fills InputState from the kit. Returns 0, or -1 when the keyboard read failed.
int UpdateInput();

// How long a control of the dragon has been held: from the joypad once it has
// been used, else from the keyboard. InitGame hands this to the objects.
int ControlHeldFrames(Control control);
