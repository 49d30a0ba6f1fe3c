#pragma once
// Shared by the image and text modules only: the drawing state that both apply.
#include <SDL.h>

namespace kit::internal {

// Applies the current blend mode, brightness and filter to a texture holding
// straight (not premultiplied) alpha, ready for one copy. colour (0xRRGGBB)
// tints it further, as text colour does; white leaves it as it is.
void PrepareStraightTexture(SDL_Texture* texture, bool transparent, int colour = 0xFFFFFF);

}  // namespace kit::internal
