#pragma once
// What a scripted run (the simulator, and the tests) puts in place of the
// player, the clock and the window's focus. The game itself never includes
// this; tools/check_layers.sh keeps it to the simulator, the tests and the kit.
#include <cstdint>
#include <functional>

namespace kit {

// A clock of the run's own in place of the real one, and its 1 ms sleep;
// empty functions give back the real ones.
void DriveClock(std::function<int()> now, std::function<void()> sleepOneMs);

// The window counts as having the input focus (1) or not (0) whatever it
// has; -1 asks the window again.
void ForceWindowActive(int active);

// Keys held by code (kit/platform/input.h); they count as held in addition
// to the keyboard.
void InjectKey(int code, bool held);
void ClearInjectedKeys();

// Joypad 1 replaced with a mask and stick of the run's own.
void InjectJoypad(bool present, std::uint32_t mask, int stickX, int stickY);
void ClearInjectedJoypad();

}  // namespace kit
