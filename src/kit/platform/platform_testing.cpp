/*
 * Passes the tests' switches on to the platform's internals and feeds made-up input through SDL
 * itself. At most one virtual pad is held at a time, as a device index and an open handle. The
 * handle decides everything: the setters do nothing without it, and both detaching and the program
 * reset go through the same function.
 */
#include "kit/platform/platform_testing.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "kit/platform/platform_internal.h"
#include "kit/platform/resets.h"

namespace kit {

void CaptureLogForTesting(bool capture) { internal::CaptureLog(capture); }

void SetErrorBoxSinkForTesting(std::function<void(const std::string&, const std::string&)> sink) {
  internal::SetErrorBoxSink(std::move(sink));
}

void FailKeyboardReadsForTesting(bool fail) { internal::FailKeyboardReads(fail); }

void PostCloseRequestForTesting() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

namespace {
int virtualIndex = -1;
SDL_Joystick* virtualHandle = nullptr;
}  // namespace

bool AttachVirtualJoypadForTesting(int buttons, int axes, int hats) {
  internal::StartJoypadsOnce();
  // The joystick subsystem must be up before a pad can be attached. A second attach is refused,
  // since it would overwrite the handle that detaching needs.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) || virtualHandle) return false;
  virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
  if (virtualIndex < 0) return false;
  virtualHandle = SDL_JoystickOpen(virtualIndex);
  return virtualHandle != nullptr;
}

void SetVirtualJoypadButtonForTesting(int button, bool down) {
  if (virtualHandle) SDL_JoystickSetVirtualButton(virtualHandle, button, down ? 1 : 0);
}

void SetVirtualJoypadAxisForTesting(int axis, int value) {
  // Clamped before the cast to 16 bits: 40000 becomes 32767, where the bare cast would wrap it to
  // -25536.
  if (virtualHandle)
    SDL_JoystickSetVirtualAxis(virtualHandle, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767)));
}

void SetVirtualJoypadHatForTesting(int hat, int bits) {
  if (virtualHandle) SDL_JoystickSetVirtualHat(virtualHandle, hat, static_cast<Uint8>(bits));
}

void DetachVirtualJoypadForTesting() {
  if (!virtualHandle) return;
  SDL_JoystickClose(virtualHandle);
  virtualHandle = nullptr;
  SDL_JoystickDetachVirtual(virtualIndex);
  virtualIndex = -1;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith virtualPadReset{ResetStep::kDevices, [] {
  // The virtual pad goes while SDL still knows it.
  DetachVirtualJoypadForTesting();
}};
}  // namespace

}  // namespace kit
