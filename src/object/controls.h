#pragma once
// The dragon's controls. Objects never read the keyboard or the pad
// themselves: app gives them a reader of how long each control is held.
#include <functional>

enum class Control { Left, Right, Up, Down, Shot, Power, Change };

// Frames the control has been held, 0 while it is not held.
using ControlReader = std::function<int(Control)>;

// Without a reader nothing is ever held.
void SetControlReader(ControlReader reader);
int HeldFrames(Control control);
