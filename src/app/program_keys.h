#pragma once
// Keys that act on the program rather than on the game: P and Pause pause the
// stage, Alt+Enter and F11 switch fullscreen. None of them starts the stage
// from the title.
#include <vector>

const std::vector<int>& ProgramKeys();
// Switches fullscreen on a fresh press of F11, or of Enter while Alt is held.
void UpdateFullscreenKeys();
