#pragma once
// The game's window icon. It is drawn here rather than shipped, so the program
// carries it inside itself: a glowing orb crossed by a quill.
#include <vector>

inline constexpr int kIconSide = 32;

// kIconSide rows of kIconSide pixels, each 0xAARRGGBB.
std::vector<unsigned> DrawIcon();
