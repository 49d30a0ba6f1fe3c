#pragma once
// The game's picture brought to the window's size, once per presented frame.
// A whole-number scale repeats every pixel into a square, so nothing blurs;
// any other scale interpolates linearly between the four nearest pixels
// (pixel centres on pixel centres, edges held), a row at a time: each row of
// the picture is widened once and every window row then mixes two of them.
#include <cstdint>

namespace kit {

// Rows of 32-bit pixels; stride counts pixels from one row to the next.
struct PixelRows {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Fills all of `to` with `from` scaled to its size. Both at least 1 x 1;
// `from` at least 2 pixels either way unless the scale is whole.
void ScalePixels(const PixelRows& from, const PixelRows& to);

// The scale from `from` to `to` as a whole number, or 0 when it is not one
// (or differs between the directions).
int WholeScale(int fromWidth, int fromHeight, int toWidth, int toHeight);

}  // namespace kit
