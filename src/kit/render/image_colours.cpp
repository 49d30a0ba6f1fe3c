/*
 * Packs three channels into one 0xRRGGBB integer and takes them apart again, ignoring bits above
 * the low 24.
 */
#include "kit/render/image.h"
#include "kit/render/image_internal.h"

namespace kit {

using internal::Clamp255;

int MakeColour(int red, int green, int blue) {
  return (Clamp255(red) << 16) | (Clamp255(green) << 8) | Clamp255(blue);
}

void SplitColour(int colour, int& red, int& green, int& blue) {
  red = (colour >> 16) & 255;
  green = (colour >> 8) & 255;
  blue = colour & 255;
}

}  // namespace kit
