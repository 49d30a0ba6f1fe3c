#pragma once
// Keyboard and joypad 1. Key codes are the classic keyboard scan codes
// (1 Escape, 44 Z, 45 X, 46 C, 200 up, 203 left, 205 right, 208 down, ...).
#include <cstdint>
#include <vector>

namespace kit {

enum KeyCode : int {
  kKeyEscape = 1,
  kKeyP = 25,
  kKeyReturn = 28,
  kKeyZ = 44,
  kKeyX = 45,
  kKeyC = 46,
  kKeyLeftAlt = 56,
  kKeySpace = 57,
  kKeyCapsLock = 58,
  kKeyF11 = 87,
  kKeyKana = 112,
  kKeyKanji = 148,
  kKeyPadEnter = 156,
  kKeyRightAlt = 184,
  kKeyPause = 197,
  kKeyUp = 200,
  kKeyLeft = 203,
  kKeyRight = 205,
  kKeyDown = 208,
};

// Fills 256 bytes with 1 for held keys. Returns 0, or -1 when the read failed.
int ReadKeyStates(std::uint8_t states[256]);

// Scripted runs and tests hold keys by code (kit/platform/sim_hooks.h).

// Scan code of a key as the keyboard reports it (SDL scancode); 0 when unmapped.
int KeyCodeFromScancode(int scancode);

// Bits of joypad 1's input mask: the four directions, then one bit per
// button, button n at bit n + 3. On a pad SDL knows the layout of, the
// buttons come in this order.
enum PadBit : int {
  kPadDown = 0,
  kPadLeft = 1,
  kPadRight = 2,
  kPadUp = 3,
  kPadA = 4,
  kPadB = 5,
  kPadX = 6,
  kPadY = 7,
  kPadLeftShoulder = 8,
  kPadRightShoulder = 9,
  kPadBack = 10,
  kPadStart = 11,
  kPadLeftStick = 12,
  kPadRightStick = 13,
  kPadGuide = 14,
};

int JoypadCount();
// Joypad 1's inputs as PadBit bits.
std::uint32_t JoypadMask();
// Angle of the given hat of joypad 1 in hundredths of a degree, or -1 when centred or
// absent. Counted as the stick is: 0 right, 9000 up, 18000 left, 27000 down.
int JoypadHatAngle(int hat);
// Left stick of joypad 1, each axis -1000..1000, y growing downward.
void JoypadStick(int& x, int& y);

// Scripted runs replace joypad 1 with a mask and stick of their own
// (kit/platform/sim_hooks.h).

// Any key (but Caps Lock, Kana and Kanji), any pad input, or a mouse button
// held inside the active window. Keys held together with Alt are the window's
// shortcuts and count for nothing, nor do the keys named by IgnoreKeysInAnyInput.
bool AnyInput();
// Keys that act on the program itself (pause, fullscreen) rather than the game.
void IgnoreKeysInAnyInput(const std::vector<int>& codes);

}  // namespace kit
