#include "gfx/icon.h"

namespace {
// The desktop icon's 32 pixels, written by tools/make_window_icon.py.
constexpr unsigned kIconPixels[kIconSide * kIconSide] = {
#include "gfx/icon_pixels.inc"
};
}  // namespace

std::vector<unsigned> DrawIcon() { return std::vector<unsigned>(std::begin(kIconPixels), std::end(kIconPixels)); }
