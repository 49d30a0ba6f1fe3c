#pragma once
// What the tests switch in the platform room. Part of the kit's test support
// (kit/test_support.h), a library only the tests link.
#include <functional>
#include <string>

namespace kit {

// Keeps every log line for CapturedLog (kit/platform/log.h), from empty;
// false stops keeping them.
void CaptureLogForTesting(bool capture);
// Tests see every box here instead of a window or standard error.
void SetErrorBoxSinkForTesting(std::function<void(const std::string&, const std::string&)> sink);
// ReadKeyStates fails as a keyboard that cannot be read does.
void FailKeyboardReadsForTesting(bool fail);
// Closes the window as a user would.
void PostCloseRequestForTesting();

// Tests plug in a virtual pad through SDL as a player plugs in a real one; it
// shows after the next event pump. Values: buttons 0/1, axes -32768..32767,
// hats as bits 1 up, 2 right, 4 down, 8 left. The reset unplugs it while
// SDL still knows it.
bool AttachVirtualJoypadForTesting(int buttons, int axes, int hats);
void SetVirtualJoypadButtonForTesting(int button, bool down);
void SetVirtualJoypadAxisForTesting(int axis, int value);
void SetVirtualJoypadHatForTesting(int hat, int bits);
void DetachVirtualJoypadForTesting();

}  // namespace kit
