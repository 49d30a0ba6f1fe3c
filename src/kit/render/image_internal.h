#pragma once
// Shared by the kit's image, picture and text modules only: the image table
// (image.cpp) and the drawing state that images, shapes and text all apply
// (image_state.cpp); image_draw.cpp draws images, image_shapes.cpp boxes and
// circles, image_colours.cpp makes colours, image_targets.cpp keeps the
// off-screen targets and image_read_back.cpp reads pixels back.
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "kit/render/draw_target.h"
#include "kit/render/image.h"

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

// The drawing state (image_state.cpp): SetBlend, SetBrightness and
// SetBilinearFilter set it, every image, text and shape drawn applies it.
extern int blendMode;
extern int blendParameter;
extern int brightR, brightG, brightB;
extern bool bilinear;
int Clamp255(int v);
Uint8 Scale255(int a, int b);
int OpacityNow();
SDL_ScaleMode ScaleModeNow();
// A target's picture is premultiplied: its colour is scaled by the opacity as well.
TextureDraw PremultipliedDraw(SDL_Texture* texture, bool transparent);
// Back to no blending, full brightness and no filtering, as at the start.
void ResetDrawState();
// Whether the renderer composes premultiplied pictures itself (with the start).
void ProbePremultipliedBlend();

// The drawing state for one copy of a texture holding straight (not
// premultiplied) alpha: blend mode, brightness, opacity and filter. colour
// (0xRRGGBB) tints it further, as text colour does; white leaves it as it is.
TextureDraw StraightDraw(SDL_Texture* texture, bool transparent, int colour = 0xFFFFFF);

// Which rows of a decoded ARGB8888 picture hold anything, and its longest
// run of opaque rows.
ImageRows MeasureRows(const SDL_Surface* surface);

// A PNG file's pixels as decoded, before any texture is made of them.
struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct DecodedImage {
  std::unique_ptr<SDL_Surface, SurfaceFree> picture;  // as the decoder gave it
  std::shared_ptr<SDL_Surface> pixels;  // the same as ARGB8888, when that conversion worked
  ImageRows rows;                       // of pixels
  // When there is no picture: what failed, and why (for the log).
  std::string failed, reason;
  // What the decoding library said meanwhile (libpng's warnings and errors),
  // one line each, for the log of the thread that takes the picture.
  std::vector<std::string> libraryMessages;
};
// Decodes on the caller's thread.
DecodedImage DecodeImageFile(const std::string& path);
// The file's pixels from the start-up decoder (waiting for them if it is
// still at work), or decoded here when it was not asked for the file.
DecodedImage TakeDecodedImage(const std::string& path);
// The decoder's set-up, with the kit's start and stop; stopping also drops
// whatever was decoded ahead and not taken (StopDecodingAhead, render_room.h).
void StartImageDecoder();
void StopImageDecoder();

// The copies of images made for drawing (ImageOverColour, ImageWithOpacity)
// are forgotten when the image table is emptied.
void ForgetImageCopies();

// Live image handles (tests).
int LiveImageCount();

}  // namespace kit::internal
