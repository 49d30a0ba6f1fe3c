#pragma once
// The game's window icon: the desktop icon's dragon on its patch of night sky,
// at 32 pixels, carried inside the program (src/gfx/icon_pixels.inc).
#include <iterator>
#include <vector>

inline constexpr int kIconSide = 32;

// kIconSide rows of kIconSide pixels, each 0xAARRGGBB.
std::vector<unsigned> DrawIcon();
