#pragma once
// Per-frame hold counters for the keyboard and joypad 1.
#include <array>
#include <cstdint>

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
