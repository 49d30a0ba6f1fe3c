#include <algorithm>

#include <SDL.h>

#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"

namespace kit {
namespace internal {

int blendMode = kBlendNone;
int blendParameter = 255;
int brightR = 255, brightG = 255, brightB = 255;
bool bilinear = false;

// Blend mode for a target's premultiplied picture, where the renderer knows
// it; otherwise plain blending stands in (only a target drawn scaled, turned,
// faded or piled up past its list needs its picture composed).
SDL_BlendMode premultipliedMode = SDL_BLENDMODE_INVALID;

int Clamp255(int v) { return std::clamp(v, 0, 255); }
Uint8 Scale255(int a, int b) { return static_cast<Uint8>((a * b + 127) / 255); }

int OpacityNow() { return blendMode == kBlendAlpha ? blendParameter : 255; }

SDL_ScaleMode ScaleModeNow() { return bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }

// A target's picture is premultiplied: its colour is scaled by the opacity as well.
TextureDraw PremultipliedDraw(SDL_Texture* texture, bool transparent) {
  const int opacity = OpacityNow();
  TextureDraw draw;
  draw.texture = texture;
  draw.scale = ScaleModeNow();
  draw.modulation = SDL_Color{Scale255(brightR, opacity), Scale255(brightG, opacity),
                              Scale255(brightB, opacity), static_cast<Uint8>(opacity)};
  if (!transparent) {
    draw.blend = SDL_BLENDMODE_NONE;
  } else if (premultipliedMode != SDL_BLENDMODE_INVALID) {
    draw.blend = premultipliedMode;
  } else {
    draw.blend = SDL_BLENDMODE_BLEND;  // close enough for what needs the picture
  }
  return draw;
}

void ResetDrawState() {
  blendMode = kBlendNone;
  blendParameter = 255;
  brightR = brightG = brightB = 255;
  bilinear = false;
}

void ProbePremultipliedBlend() {
  premultipliedMode = SDL_BLENDMODE_INVALID;
  const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  if (SDL_Texture* probe = SDL_CreateTexture(Renderer(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, 1, 1)) {
    if (SDL_SetTextureBlendMode(probe, mode) == 0) premultipliedMode = mode;
    SDL_DestroyTexture(probe);
  }
}

TextureDraw StraightDraw(SDL_Texture* texture, bool transparent, int colour) {
  const int opacity = OpacityNow();
  TextureDraw draw;
  draw.texture = texture;
  draw.scale = ScaleModeNow();
  draw.modulation = SDL_Color{Scale255(brightR, (colour >> 16) & 255),
                              Scale255(brightG, (colour >> 8) & 255),
                              Scale255(brightB, colour & 255), static_cast<Uint8>(opacity)};
  // "No blending" still keeps the picture's own transparency when asked to;
  // only an opaque copy ignores it.
  const bool blend = transparent || opacity < 255;
  draw.blend = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  return draw;
}

}  // namespace internal

using internal::bilinear;
using internal::blendMode;
using internal::blendParameter;
using internal::brightB;
using internal::brightG;
using internal::brightR;
using internal::Clamp255;

void SetBlend(int mode, int parameter) {
  blendMode = mode == kBlendAlpha ? kBlendAlpha : kBlendNone;
  blendParameter = Clamp255(parameter);
}

void SetBrightness(int red, int green, int blue) {
  brightR = Clamp255(red);
  brightG = Clamp255(green);
  brightB = Clamp255(blue);
}

void SetBilinearFilter(bool on) { bilinear = on; }

}  // namespace kit
