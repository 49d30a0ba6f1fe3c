#pragma once
// Shared by the kit's image, picture and text modules only: the image table
// and the drawing state that images and text both apply.
#include <memory>

#include <SDL.h>

#include "kit/draw_target.h"
#include "kit/image.h"

namespace kit::internal {

struct ImageEntry {
  SDL_Texture* texture = nullptr;       // a picture's own pixels, straight alpha
  SDL_Rect source{};                    // the part of the texture or target this handle draws
  bool owner = false;                   // destroys the texture at shutdown; derived images share it
  std::shared_ptr<DrawTarget> target;   // an off-screen draw target (shared by derived images)
  bool rowsKnown = false;
  ImageRows rows;
  // The decoded pixels (ARGB8888) of an image loaded from a file, kept to
  // make copies from without reading anything back from the renderer.
  std::shared_ptr<SDL_Surface> pixels;
};

const ImageEntry* FindImage(int handle);
int AddImage(ImageEntry entry);

// The drawing state for one copy of a texture holding straight (not
// premultiplied) alpha: blend mode, brightness, opacity and filter. colour
// (0xRRGGBB) tints it further, as text colour does; white leaves it as it is.
TextureDraw StraightDraw(SDL_Texture* texture, bool transparent, int colour = 0xFFFFFF);

// Which rows of a decoded ARGB8888 picture hold anything, and its longest
// run of opaque rows.
ImageRows MeasureRows(const SDL_Surface* surface);

// The copies of images made for drawing (ImageOverColour, ImageWithOpacity)
// are forgotten when the image table is emptied.
void ForgetImageCopies();

}  // namespace kit::internal
