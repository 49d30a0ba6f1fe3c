#pragma once
// Shared by the kit's modules only: translucent pictures laid straight into
// the window's surface.
//
// With the software renderer most of a frame's time went to SDL blending
// sprites and ground rows one pixel at a time. Where a texture's pixels are
// kept beside it, a draw onto the window (copied or blended; tinted, faded,
// mirrored or scaled to the nearest pixel) is done here instead, eight or four
// pixels at a time, with exactly the arithmetic SDL uses for that draw, so the
// picture does not change by a single level.
#include <cstdint>
#include <memory>

#include <SDL.h>

#include "kit/render/draw_target.h"

namespace kit::internal {

// How SDL rounds a per-pixel alpha blend onto a 32-bit window, by the
// texture's own channel order.
enum class BlendRounding {
  kShiftEach,    // ARGB8888: (s * a >> 8) + (d * (255 - a) >> 8)
  kShiftSum,     // ABGR8888: (s * a + d * (256 - a)) >> 8
};

// Keeps the texture's pixels (ARGB8888, the texture's size) for drawing it
// directly; they go with the texture (DestroyTexture), whose pixels must not
// change afterwards. Does nothing unless the renderer draws in software and
// the texture is ARGB or ABGR (blended or copied) or RGB888 (copied).
void KeepPixelsForDirectDraw(SDL_Texture* texture, std::shared_ptr<SDL_Surface> pixels);

// Blends the part of a texture's kept pixels, faded to opacity, onto the
// first rows of onto (a surface without alpha: RGB888 values), exactly as the
// software renderer draws the texture there with alpha blending. False when
// the texture keeps no pixels with alpha, or the part does not fit.
bool BlendKeptPixels(SDL_Texture* texture, const SDL_Rect& part, Uint8 opacity, SDL_Surface* onto);

// Every kit texture is destroyed through this, so kept pixels go with it.
void DestroyTexture(SDL_Texture* texture);

// Draws at once into the window's surface, moved by (x, y), when the draw
// allows it; false leaves it to the renderer.
bool DrawDirect(const TextureDraw& draw, int x, int y);

// Fills opaque rectangles straight into the window's surface when it can.
bool FillDirect(const ShapeDraw& shape);

// Blends n source pixels (ARGB8888) onto n window pixels.
void BlendPixels(const std::uint32_t* source, std::uint32_t* dest, int n, BlendRounding rounding);

// Blends n source pixels (ARGB8888), tinted and faded by tint, onto n pixels
// of a surface without alpha (RGB888), as SDL blends a tinted, faded or
// scaled picture; the top bytes come out cleared.
void BlendTintedPixels(const std::uint32_t* source, std::uint32_t* dest, int n, const SDL_Color& tint);

// Whether blends may use AVX2 where the processor has it (they do unless
// told otherwise).
void UseWideBlends(bool wanted);


// Translucent pictures laid straight into the surface so far (tests).
long DirectDrawCount();

}  // namespace kit::internal
