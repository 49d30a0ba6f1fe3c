/*
 * Merges SDL's keyboard, pads and mouse with injected keys and an injected pad, and answers polls
 * about the result. For each batch of events BeforeInputEvents must run first: it opens the pads
 * once a window exists and clears the taps that HandleInputEvent then records, along with pads
 * that come and go. ReadKeyStates joins held, injected and tapped keys into one table, the Joypad
 * functions report on the first pad or on the injected one in its place, and AnyInput builds on
 * both. The state is shared by file-level variables without a lock, so the calls belong on one
 * thread.
 */
#include "kit/platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <SDL.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/platform_room.h"
#include "kit/platform/sim_hooks.h"
#include "kit/platform/window.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

// Indexed by key code, not by SDL scancode. A key set here stays held across pumps until it is
// released or cleared.
std::array<std::uint8_t, 256> injectedKeys{};
// Keys pressed during the latest event pump. They read as held until the next
// pump, so a key pressed and released between two reads (a short tap on a
// slow frame) is still seen, for one frame.
std::array<std::uint8_t, 256> tappedKeys{};
// Key codes AnyInput passes over; ReadKeyStates still reports them.
std::array<bool, 256> ignoredByAnyInput{};
bool failReads = false;

// While active, this replaces the real pads in the Joypad functions and in AnyInput. Active but
// not present stands for a machine without a pad.
struct InjectedPad {
  bool active = false;
  bool present = false;
  std::uint32_t mask = 0;
  int stickX = 0;
  int stickY = 0;
};
InjectedPad injectedPad;

// An opened pad: a game controller where SDL knows the layout, else a plain joystick.
struct Pad {
  // When this is set, joystick is the handle the controller owns, and closing the controller
  // closes both.
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  // The instance id stays the same while the device is connected, whereas device indexes shift as
  // others come and go.
  SDL_JoystickID id = -1;
};
// In the order they were opened. The first one answers the Joypad functions; AnyInput looks at
// them all.
std::vector<Pad> pads;
// Says that a start was tried, not that it worked, so a failed one is not repeated at each pump.
bool joypadsStarted = false;

// Classic keyboard scan codes by SDL scancode.
std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildScancodeTable() {
  // Starts out all zero, and 0 means that a scancode has no key code.
  std::array<std::uint8_t, SDL_NUM_SCANCODES> t{};
  auto set = [&t](SDL_Scancode s, int code) { t[s] = static_cast<std::uint8_t>(code); };
  set(SDL_SCANCODE_ESCAPE, kKeyEscape);
  const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                 SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                 SDL_SCANCODE_9, SDL_SCANCODE_0};
  // The 0 key stands last in the list because its code follows that of 9: key 1 gets 2, key 9 gets
  // 10 and key 0 gets 11.
  for (int i = 0; i < 10; ++i) set(digits[i], 2 + i);
  set(SDL_SCANCODE_MINUS, 12); set(SDL_SCANCODE_EQUALS, 13); set(SDL_SCANCODE_BACKSPACE, 14);
  set(SDL_SCANCODE_TAB, 15);
  const SDL_Scancode row1[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                               SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                               SDL_SCANCODE_O, SDL_SCANCODE_P};
  // Q gets 16 and P gets 25; the list follows the keyboard row, not the alphabet.
  for (int i = 0; i < 10; ++i) set(row1[i], 16 + i);
  set(SDL_SCANCODE_LEFTBRACKET, 26); set(SDL_SCANCODE_RIGHTBRACKET, 27);
  set(SDL_SCANCODE_RETURN, kKeyReturn); set(SDL_SCANCODE_LCTRL, 29);
  const SDL_Scancode row2[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                               SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                               SDL_SCANCODE_L};
  // A gets 30 and L gets 38, so the semicolon goes on with 39.
  for (int i = 0; i < 9; ++i) set(row2[i], 30 + i);
  set(SDL_SCANCODE_SEMICOLON, 39); set(SDL_SCANCODE_APOSTROPHE, 40); set(SDL_SCANCODE_GRAVE, 41);
  set(SDL_SCANCODE_LSHIFT, 42); set(SDL_SCANCODE_BACKSLASH, 43);
  const SDL_Scancode row3[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                               SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
  // Z gets 44 and M gets 50.
  for (int i = 0; i < 7; ++i) set(row3[i], 44 + i);
  set(SDL_SCANCODE_COMMA, 51); set(SDL_SCANCODE_PERIOD, 52); set(SDL_SCANCODE_SLASH, 53);
  set(SDL_SCANCODE_RSHIFT, 54); set(SDL_SCANCODE_KP_MULTIPLY, 55); set(SDL_SCANCODE_LALT, 56);
  set(SDL_SCANCODE_SPACE, kKeySpace); set(SDL_SCANCODE_CAPSLOCK, kKeyCapsLock);
  const SDL_Scancode fkeys[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4,
                                SDL_SCANCODE_F5, SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8,
                                SDL_SCANCODE_F9, SDL_SCANCODE_F10};
  // F1 gets 59 and F10 gets 68. The next codes belong to Num Lock and Scroll Lock, so F11 and F12
  // are set on their own.
  for (int i = 0; i < 10; ++i) set(fkeys[i], 59 + i);
  set(SDL_SCANCODE_NUMLOCKCLEAR, 69); set(SDL_SCANCODE_SCROLLLOCK, 70);
  set(SDL_SCANCODE_KP_7, 71); set(SDL_SCANCODE_KP_8, 72); set(SDL_SCANCODE_KP_9, 73);
  set(SDL_SCANCODE_KP_MINUS, 74);
  set(SDL_SCANCODE_KP_4, 75); set(SDL_SCANCODE_KP_5, 76); set(SDL_SCANCODE_KP_6, 77);
  set(SDL_SCANCODE_KP_PLUS, 78);
  set(SDL_SCANCODE_KP_1, 79); set(SDL_SCANCODE_KP_2, 80); set(SDL_SCANCODE_KP_3, 81);
  set(SDL_SCANCODE_KP_0, 82); set(SDL_SCANCODE_KP_PERIOD, 83);
  set(SDL_SCANCODE_NONUSBACKSLASH, 86);
  set(SDL_SCANCODE_F11, kKeyF11); set(SDL_SCANCODE_F12, 88);
  set(SDL_SCANCODE_F13, 100); set(SDL_SCANCODE_F14, 101); set(SDL_SCANCODE_F15, 102);
  set(SDL_SCANCODE_LANG3, kKeyKana);
  set(SDL_SCANCODE_INTERNATIONAL1, 115);
  set(SDL_SCANCODE_INTERNATIONAL4, 121);  // Convert
  set(SDL_SCANCODE_INTERNATIONAL5, 123);  // No convert
  set(SDL_SCANCODE_INTERNATIONAL3, 125);  // Yen
  set(SDL_SCANCODE_KP_EQUALS, 141);
  set(SDL_SCANCODE_LANG5, kKeyKanji);  // zenkaku/hankaku
  set(SDL_SCANCODE_KP_ENTER, 156); set(SDL_SCANCODE_RCTRL, 157);
  set(SDL_SCANCODE_MUTE, 160); set(SDL_SCANCODE_VOLUMEDOWN, 174); set(SDL_SCANCODE_VOLUMEUP, 176);
  set(SDL_SCANCODE_KP_COMMA, 179); set(SDL_SCANCODE_KP_DIVIDE, 181);
  set(SDL_SCANCODE_PRINTSCREEN, 183); set(SDL_SCANCODE_RALT, 184);
  set(SDL_SCANCODE_PAUSE, kKeyPause); set(SDL_SCANCODE_HOME, 199); set(SDL_SCANCODE_UP, kKeyUp);
  set(SDL_SCANCODE_PAGEUP, 201); set(SDL_SCANCODE_LEFT, kKeyLeft); set(SDL_SCANCODE_RIGHT, kKeyRight);
  set(SDL_SCANCODE_END, 207); set(SDL_SCANCODE_DOWN, kKeyDown); set(SDL_SCANCODE_PAGEDOWN, 209);
  set(SDL_SCANCODE_INSERT, 210); set(SDL_SCANCODE_DELETE, 211);
  set(SDL_SCANCODE_LGUI, 219); set(SDL_SCANCODE_RGUI, 220); set(SDL_SCANCODE_APPLICATION, 221);
  set(SDL_SCANCODE_POWER, 222); set(SDL_SCANCODE_SLEEP, 223);
  return t;
}

const std::array<std::uint8_t, SDL_NUM_SCANCODES>& ScancodeTable() {
  // Built at the first call and kept for the rest of the run.
  static const auto table = BuildScancodeTable();
  return table;
}

// Takes a device index, which is valid just for opening; afterwards the pad is known by its
// instance id. A device that opens neither way is skipped.
void OpenPad(int deviceIndex) {
  Pad pad;
  if (SDL_IsGameController(deviceIndex)) {
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (pad.controller) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
  }
  // Also reached when a known controller fails to open, which then still serves as a plain
  // joystick.
  if (!pad.joystick) pad.joystick = SDL_JoystickOpen(deviceIndex);
  if (!pad.joystick) return;
  pad.id = SDL_JoystickInstanceID(pad.joystick);
  // A pad present at the start can come twice, from the first listing and from SDL's added event.
  // SDL counts the opens of a device, so closing here gives back the second one and the listed pad
  // stays open.
  for (const Pad& p : pads)
    if (p.id == pad.id) {
      if (pad.controller) SDL_GameControllerClose(pad.controller);
      else SDL_JoystickClose(pad.joystick);
      return;
    }
  pads.push_back(pad);
}

// The handles are set to null so that a second call does nothing. Pad has no destructor, so one
// must be closed here before it is dropped from the list.
void ClosePad(Pad& pad) {
  if (pad.controller) SDL_GameControllerClose(pad.controller);
  else if (pad.joystick) SDL_JoystickClose(pad.joystick);
  pad.controller = nullptr;
  pad.joystick = nullptr;
}

// About half of an axis's range of -32768 to 32767.
constexpr int kHalfAxis = 16384;

// Directions from the d-pad or hat and from the stick are combined, so opposite bits can be set
// together when the two disagree.
std::uint32_t PadMask(const Pad& pad) {
  std::uint32_t mask = 0;
  auto setBit = [&mask](int bit) { mask |= 1u << bit; };
  int ax = 0, ay = 0;
  if (pad.controller) {
    SDL_GameController* c = pad.controller;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) setBit(kPadDown);
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) setBit(kPadLeft);
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) setBit(kPadRight);
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) setBit(kPadUp);
    // Numbered so that shot, power and change land on X, Y and the right shoulder or start.
    const SDL_GameControllerButton order[] = {
        SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_GUIDE};
    // The position in the list sets the bit: A is kPadA and X, third in the list, is kPadA + 2.
    // Reordering the list changes which button does what.
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
      if (SDL_GameControllerGetButton(c, order[i])) setBit(kPadA + i);
    ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
  } else {
    SDL_Joystick* j = pad.joystick;
    // Only the first hat counts towards the mask; JoypadHatAngle can read the others.
    if (SDL_JoystickNumHats(j) > 0) {
      const Uint8 hat = SDL_JoystickGetHat(j, 0);
      if (hat & SDL_HAT_DOWN) setBit(kPadDown);
      if (hat & SDL_HAT_LEFT) setBit(kPadLeft);
      if (hat & SDL_HAT_RIGHT) setBit(kPadRight);
      if (hat & SDL_HAT_UP) setBit(kPadUp);
    }
    // The mask has 32 bits and the buttons start at kPadA, so further ones are left out: shifting
    // past bit 31 would be undefined.
    const int buttons = std::min(SDL_JoystickNumButtons(j), 32 - kPadA);
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(j, i)) setBit(kPadA + i);
    if (SDL_JoystickNumAxes(j) >= 2) {
      ax = SDL_JoystickGetAxis(j, 0);
      ay = SDL_JoystickGetAxis(j, 1);
    }
  }
  // SDL's vertical axis grows downwards, hence down for positive values. The comparison is strict:
  // 16384 is still neutral, 16385 counts.
  if (ay > kHalfAxis) setBit(kPadDown);
  if (ax < -kHalfAxis) setBit(kPadLeft);
  if (ax > kHalfAxis) setBit(kPadRight);
  if (ay < -kHalfAxis) setBit(kPadUp);
  return mask;
}

// Maps an SDL axis value to -1000 to 1000: 32767 gives 1000, 16384 gives 500, and -32768 comes to
// about -1000.03 and rounds to -1000.
int ScaleAxis(int value) {
  return std::clamp(static_cast<int>(std::lround(value * 1000.0 / 32767.0)), -1000, 1000);
}

}  // namespace

namespace internal {

void StartJoypadsOnce() {
  // Without a window nothing is marked as started, so the next pump tries again.
  if (joypadsStarted || !Window()) return;
  joypadsStarted = true;
  // Some machines have no joystick support at all; the game runs without pads.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
  const int count = SDL_NumJoysticks();
  // Opens the pads already connected; later ones arrive as events in HandleInputEvent.
  for (int i = 0; i < count; ++i) OpenPad(i);
}

// Clearing joypadsStarted lets a later pump open the pads afresh. Injected keys and the injected
// pad are kept.
void StopInput() {
  for (Pad& pad : pads) ClosePad(pad);
  pads.clear();
  joypadsStarted = false;
  tappedKeys.fill(0);
}

void BeforeInputEvents() {
  StartJoypadsOnce();
  // Must come before the new events are handled; clearing after them would lose the taps they
  // record.
  tappedKeys.fill(0);
}

void HandleInputEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    const int code = KeyCodeFromScancode(event.key.keysym.scancode);
    // Repeats are left out because a key held down is not a new tap; SDL's keyboard state already
    // shows it as held.
    if (code != 0 && !event.key.repeat) tappedKeys[static_cast<std::size_t>(code)] = 1;
  } else if (event.type == SDL_JOYDEVICEADDED) {
    // In an added event this field is a device index, but in a removed event it is an instance id,
    // which is why the removal below searches by id.
    OpenPad(event.jdevice.which);
  } else if (event.type == SDL_JOYDEVICEREMOVED) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
      if (it->id == event.jdevice.which) {
        ClosePad(*it);
        pads.erase(it);
        // Erasing invalidates the iterator, so the loop has to end here; OpenPad keeps ids unique,
        // so there is no second match.
        break;
      }
    }
  }
}

}  // namespace internal

// Fills the table by key code with 1 for held and 0 otherwise, and returns 0. On failure it
// returns -1 and leaves the table untouched, so check the result before reading it.
int ReadKeyStates(std::uint8_t states[256]) {
  if (failReads) return -1;
  std::fill(states, states + 256, 0);
  int count = 0;
  // Without the video subsystem there is no keyboard to ask and count stays 0; injected keys are
  // still reported.
  const Uint8* keyboard = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardState(&count) : nullptr;
  if (keyboard) {
    const auto& table = ScancodeTable();
    for (int s = 0; s < std::min(count, static_cast<int>(SDL_NUM_SCANCODES)); ++s)
      if (keyboard[s] && table[s]) states[table[s]] = 1;
  }
  for (int k = 0; k < 256; ++k)
    if (injectedKeys[k] || tappedKeys[k]) states[k] = 1;
  return 0;
}

void InjectKey(int code, bool held) {
  // Codes outside 0 to 255 are ignored.
  if (code >= 0 && code < 256) injectedKeys[code] = held ? 1 : 0;
}

void ClearInjectedKeys() { injectedKeys.fill(0); }

namespace internal {
// While set, AnyInput sees no keys but still looks at the pads and the mouse.
void FailKeyboardReads(bool fail) { failReads = fail; }
}  // namespace internal

int KeyCodeFromScancode(int scancode) {
  // Returns 0 for scancodes out of range, the same as for keys without a code.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return ScancodeTable()[scancode];
}

int JoypadCount() {
  if (injectedPad.active) return injectedPad.present ? 1 : 0;
  return static_cast<int>(pads.size());
}

std::uint32_t JoypadMask() {
  // The injected mask is returned as given, without adding bits for the injected stick.
  if (injectedPad.active) return injectedPad.present ? injectedPad.mask : 0;
  return pads.empty() ? 0 : PadMask(pads.front());
}

int JoypadHatAngle(int hat) {
  // A controller's d-pad is reported as buttons and reaches the game through JoypadMask, so there
  // is no hat to read.
  if (injectedPad.active || pads.empty() || pads.front().controller) return -1;
  SDL_Joystick* j = pads.front().joystick;
  if (hat < 0 || hat >= SDL_JoystickNumHats(j)) return -1;
  switch (SDL_JoystickGetHat(j, hat)) {
    // Counted like the stick's angle, so the game's direction sectors fit both.
    case SDL_HAT_RIGHT: return 0;
    // In hundredths of a degree, counterclockwise from the right: up and right together is 45
    // degrees, or 4500. A centred hat gives -1.
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_UP: return 9000;
    case SDL_HAT_LEFTUP: return 13500;
    case SDL_HAT_LEFT: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_DOWN: return 27000;
    case SDL_HAT_RIGHTDOWN: return 31500;
    default: return -1;
  }
}

void JoypadStick(int& x, int& y) {
  // Both stay 0 where there is no pad or it has fewer than two axes.
  x = 0;
  y = 0;
  if (injectedPad.active) {
    if (injectedPad.present) {
      // Injected values are passed on unscaled, so they should already be in the range ScaleAxis
      // produces.
      x = injectedPad.stickX;
      y = injectedPad.stickY;
    }
    return;
  }
  if (pads.empty()) return;
  const Pad& pad = pads.front();
  if (pad.controller) {
    x = ScaleAxis(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX));
    y = ScaleAxis(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY));
  } else if (SDL_JoystickNumAxes(pad.joystick) >= 2) {
    x = ScaleAxis(SDL_JoystickGetAxis(pad.joystick, 0));
    y = ScaleAxis(SDL_JoystickGetAxis(pad.joystick, 1));
  }
}

void InjectJoypad(bool present, std::uint32_t mask, int stickX, int stickY) {
  injectedPad = InjectedPad{true, present, mask, stickX, stickY};
}

// Makes the real pads visible again, as active goes back to false.
void ClearInjectedJoypad() { injectedPad = InjectedPad{}; }

void IgnoreKeysInAnyInput(const std::vector<int>& codes) {
  // Each call replaces the earlier list instead of adding to it.
  ignoredByAnyInput.fill(false);
  for (int code : codes)
    if (code >= 0 && code < 256) ignoredByAnyInput[static_cast<std::size_t>(code)] = true;
}

bool AnyInput() {
  std::uint8_t keys[256];
  // While either Alt key is held, no key counts at all, so a combination with Alt is not taken as
  // input. Pads and mouse are still checked.
  if (ReadKeyStates(keys) == 0 && !keys[kKeyLeftAlt] && !keys[kKeyRightAlt]) {
    for (int k = 0; k < 256; ++k) {
      // The lock and input mode keys do not count as a press.
      if (!keys[k] || k == kKeyCapsLock || k == kKeyKana || k == kKeyKanji) continue;
      if (ignoredByAnyInput[static_cast<std::size_t>(k)]) continue;
      return true;
    }
  }
  if (injectedPad.active) {
    // Only the mask is looked at, so an injected stick alone does not count. A real stick does
    // once past half way, because PadMask turns it into direction bits.
    if (injectedPad.present && injectedPad.mask != 0) return true;
  } else {
    for (const Pad& pad : pads)
      if (PadMask(pad) != 0) return true;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) && IsWindowActive()) {
    SDL_Window* focus = SDL_GetMouseFocus();
    // SDL_GetMouseState returns the buttons held, so moving the mouse is not input. A click counts
    // only with the window active and the pointer over it.
    if (focus && focus == internal::Window() && SDL_GetMouseState(nullptr, nullptr) != 0)
      return true;
  }
  return false;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith injectedInputReset{ResetStep::kSettings, [] {
  // Open pads are not touched here; closing them is left to StopInput.
  ClearInjectedKeys();
  ClearInjectedJoypad();
  failReads = false;
  tappedKeys.fill(0);
  ignoredByAnyInput.fill(false);
}};
}  // namespace

}  // namespace kit
