#include "kit/render/direct_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define QUILLORB_BLEND_LANES 1
#endif

#include "kit/render/image.h"
#include "kit/platform/kit_internal.h"
#include "kit/platform/platform.h"
#include "kit/render/render_internal.h"
#include "kit/platform/resets.h"

#ifndef QUILLORB_DIRECT_DRAW_DEFAULT
#define QUILLORB_DIRECT_DRAW_DEFAULT 1
#endif

namespace kit::internal {
namespace {

// Off in a build configured with -DQUILLORB_DIRECT_DRAW=OFF, or for one run
// with QUILLORB_DIRECT_DRAW=0: then SDL draws everything, which shows whether
// a fault lies here.
bool DirectDrawingByDefault() {
  if (const char* wanted = Environment("QUILLORB_DIRECT_DRAW"); wanted && *wanted) {
    return std::strcmp(wanted, "0") != 0;
  }
  return QUILLORB_DIRECT_DRAW_DEFAULT != 0;
}

bool directAllowed = DirectDrawingByDefault();
long directDraws = 0;

// What a texture keeps beside it: its pixels, how SDL would blend them, and
// where each row's ink begins and ends, so clear stretches are never read.
struct KeptPixels {
  std::shared_ptr<SDL_Surface> pixels;
  bool blendable;  // the texture has alpha of its own (ARGB or ABGR)
  BlendRounding rounding;
  std::vector<std::pair<int, int>> ink;  // per row: [first, end) of pixels with any alpha
};

std::vector<std::pair<int, int>> InkSpans(const SDL_Surface* surface) {
  std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(surface->h));
  for (int y = 0; y < surface->h; ++y) {
    const std::uint32_t* row = SourceRow(surface, y);
    int first = 0, end = surface->w;
    while (first < end && (row[first] >> 24) == 0) ++first;
    while (end > first && (row[end - 1] >> 24) == 0) --end;
    spans[static_cast<std::size_t>(y)] = {first, end};
  }
  return spans;
}

KeptPixels* Kept(SDL_Texture* texture) {
  return static_cast<KeptPixels*>(SDL_GetTextureUserData(texture));
}

// One pixel, as SDL's own blitters do it. The top byte (unused by the
// window) is worked out the same way too, so the surface matches SDL's
// to the bit.
std::uint32_t BlendOne(std::uint32_t s, std::uint32_t d, BlendRounding rounding) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
    const std::uint32_t c = rounding == BlendRounding::kShiftEach
                                ? (sc * a >> 8) + (dc * (255 - a) >> 8)
                                : (sc * a + dc * (256 - a)) >> 8;
    out |= c << shift;
  }
  const std::uint32_t da = d >> 24;
  const std::uint32_t top = rounding == BlendRounding::kShiftEach
                                ? (a * 255 >> 8) + (da * (255 - a) >> 8)
                                : a + (da * (255 - a) >> 8);
  return out | (top << 24);
}

#ifdef QUILLORB_BLEND_LANES
// Two pixels unpacked to 16-bit lanes (B G R A B G R A).
inline __m128i BlendLanes(__m128i s, __m128i d, BlendRounding rounding) {
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i inverse = _mm_xor_si128(a, _mm_set1_epi16(255));  // 255 - a
  if (rounding == BlendRounding::kShiftEach) {
    const __m128i sourceFactor = _mm_or_si128(a, alphaLanes);  // the top lane takes 255
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sourceFactor), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
  }
  const __m128i colour = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), a))),
      8);
  const __m128i top = _mm_add_epi16(a, _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
  const __m128i topMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  return _mm_or_si128(_mm_andnot_si128(topMask, colour), _mm_and_si128(topMask, top));
}

// Returns how many pixels it blended: whole fours.
int BlendFours(const std::uint32_t* source, std::uint32_t* dest, int n, BlendRounding rounding) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    const int clearBits = _mm_movemask_epi8(clear);
    if (clearBits == 0xFFFF) continue;  // nothing to draw
    auto* out = reinterpret_cast<__m128i*>(dest + i);
    const __m128i full = _mm_cmpeq_epi32(alpha, opaque);
    if (_mm_movemask_epi8(full) == 0xFFFF) {
      _mm_storeu_si128(out, s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(out);
    const __m128i low = BlendLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), rounding);
    const __m128i high = BlendLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), rounding);
    __m128i blended = _mm_packus_epi16(low, high);
    blended = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, full), blended),
                           _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(full, s)));
    _mm_storeu_si128(out, blended);
  }
  return i;
}

// The same eight pixels at a time, on processors with AVX2 (nearly every
// x86-64 one since 2013): the ground rows blend in well under half the time.
template <BlendRounding kRounding>
__attribute__((target("avx2"))) inline __m256i BlendWideLanes(__m256i s, __m256i d) {
  const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                           6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i a = _mm256_shuffle_epi8(s, alphaOf);
  const __m256i inverse = _mm256_xor_si256(a, _mm256_set1_epi16(255));
  if constexpr (kRounding == BlendRounding::kShiftEach) {
    const __m256i topTakes255 = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_or_si256(a, topTakes255)), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, inverse), 8));
  } else {
    const __m256i colour = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                         _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), a))),
        8);
    const __m256i top = _mm256_add_epi16(a, _mm256_srli_epi16(_mm256_mullo_epi16(d, inverse), 8));
    return _mm256_blend_epi16(colour, top, 0x88);
  }
}

template <BlendRounding kRounding>
__attribute__((target("avx2"))) int BlendEights(const std::uint32_t* source, std::uint32_t* dest, int n) {
  int i = 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(255);
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    if (static_cast<unsigned>(_mm256_movemask_epi8(clear)) == 0xFFFFFFFFu) continue;
    auto* out = reinterpret_cast<__m256i*>(dest + i);
    const __m256i full = _mm256_cmpeq_epi32(alpha, opaque);
    if (static_cast<unsigned>(_mm256_movemask_epi8(full)) == 0xFFFFFFFFu) {
      _mm256_storeu_si256(out, s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(out);
    const __m256i low =
        BlendWideLanes<kRounding>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i high =
        BlendWideLanes<kRounding>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    __m256i blended = _mm256_packus_epi16(low, high);
    blended = _mm256_blendv_epi8(blended, d, clear);
    blended = _mm256_blendv_epi8(blended, s, full);
    _mm256_storeu_si256(out, blended);
  }
  return i;
}

bool wideBlends = __builtin_cpu_supports("avx2");

// x / 255, truncated, for 0 <= x <= 255 * 255, in every 16-bit lane.
inline __m128i Div255Lanes(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels of a tinted or faded blend (see TintedBlendOne), in 16-bit lanes.
inline __m128i TintedLanes(__m128i s, __m128i d, __m128i tint) {
  const __m128i tinted = Div255Lanes(_mm_mullo_epi16(s, tint));  // its alpha lane faded too
  __m128i a = _mm_shufflelo_epi16(tinted, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ink = Div255Lanes(_mm_mullo_epi16(tinted, a));
  const __m128i rest = Div255Lanes(_mm_mullo_epi16(d, _mm_xor_si128(a, _mm_set1_epi16(255))));
  return _mm_add_epi16(ink, rest);
}
#endif

// x / 255, truncated, for 0 <= x <= 255 * 255: what SDL's blitters compute.
inline std::uint32_t Div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// One pixel as SDL blends a tinted, faded or scaled picture onto a window
// without alpha: the tint and fade first, then the colour weighted by the
// alpha, each step divided by 255 and truncated; the top byte is cleared.
std::uint32_t TintedBlendOne(std::uint32_t s, std::uint32_t d, const SDL_Color& tint) {
  const std::uint32_t a = Div255((s >> 24) * tint.a);
  std::uint32_t out = 0;
  const Uint8 factor[3] = {tint.b, tint.g, tint.r};
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t sc = Div255(((s >> (8 * c)) & 255) * factor[c]);
    const std::uint32_t dc = (d >> (8 * c)) & 255;
    out |= (Div255(sc * a) + Div255((255 - a) * dc)) << (8 * c);
  }
  return out;
}

}  // namespace

void BlendPixels(const std::uint32_t* source, std::uint32_t* dest, int n, BlendRounding rounding) {
  int i = 0;
#ifdef QUILLORB_BLEND_LANES
  if (wideBlends) {
    i = rounding == BlendRounding::kShiftEach ? BlendEights<BlendRounding::kShiftEach>(source, dest, n)
                                              : BlendEights<BlendRounding::kShiftSum>(source, dest, n);
  }
  // Short spans (a shot's row of ink) and the ends of long ones: four at a time.
  i += BlendFours(source + i, dest + i, n - i, rounding);
#endif
  for (; i < n; ++i) dest[i] = BlendOne(source[i], dest[i], rounding);
}

void BlendTintedPixels(const std::uint32_t* source, std::uint32_t* dest, int n, const SDL_Color& tint) {
  int i = 0;
#ifdef QUILLORB_BLEND_LANES
  const __m128i zero = _mm_setzero_si128();
  const __m128i factors = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
  const __m128i colourOnly = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    auto* out = reinterpret_cast<__m128i*>(dest + i);
    const __m128i d = _mm_loadu_si128(out);
    const __m128i low = TintedLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), factors);
    const __m128i high = TintedLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), factors);
    _mm_storeu_si128(out, _mm_and_si128(_mm_packus_epi16(low, high), colourOnly));
  }
#endif
  for (; i < n; ++i) dest[i] = TintedBlendOne(source[i], dest[i], tint);
}

void UseWideBlends(bool wanted) {
#ifdef QUILLORB_BLEND_LANES
  wideBlends = wanted && __builtin_cpu_supports("avx2");
#else
  (void)wanted;
#endif
}

void KeepPixelsForDirectDraw(SDL_Texture* texture, std::shared_ptr<SDL_Surface> pixels) {
#ifdef QUILLORB_BLEND_LANES
  if (!texture || !pixels || SDL_MUSTLOCK(pixels.get())) return;
  if (pixels->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  if (!DrawsInSoftware()) return;
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0) return;
  if (w != pixels->w || h != pixels->h) return;
  bool blendable = true;
  BlendRounding rounding = BlendRounding::kShiftEach;
  if (format == SDL_PIXELFORMAT_ABGR8888) {
    rounding = BlendRounding::kShiftSum;
  } else if (format == SDL_PIXELFORMAT_RGB888) {
    blendable = false;  // only ever copied
  } else if (format != SDL_PIXELFORMAT_ARGB8888) {
    return;
  }
  delete Kept(texture);
  std::vector<std::pair<int, int>> ink = InkSpans(pixels.get());
  SDL_SetTextureUserData(texture,
                         new KeptPixels{std::move(pixels), blendable, rounding, std::move(ink)});
#else
  (void)texture;
  (void)pixels;
#endif
}

bool BlendKeptPixels(SDL_Texture* texture, const SDL_Rect& part, Uint8 opacity, SDL_Surface* onto) {
  const KeptPixels* kept = Kept(texture);
  if (!kept || !kept->blendable) return false;
  const SDL_Surface* source = kept->pixels.get();
  if (part.x < 0 || part.y < 0 || part.w > onto->w || part.h > onto->h || part.x + part.w > source->w ||
      part.y + part.h > source->h) {
    return false;
  }
  const SDL_Color fade{255, 255, 255, opacity};
  for (int row = 0; row < part.h; ++row) {
    const std::uint32_t* from = SourceRow(source, part.y + row) + part.x;
    std::uint32_t* to = SurfaceRow(onto, row);
    if (opacity == 255) {
      BlendPixels(from, to, part.w, kept->rounding);
    } else {
      BlendTintedPixels(from, to, part.w, fade);
    }
  }
  return true;
}

void DestroyTexture(SDL_Texture* texture) {
  if (!texture) return;
  delete Kept(texture);
  SDL_DestroyTexture(texture);
}


namespace {

// A row of sampled or flipped pixels, kept from draw to draw so that a draw
// allocates nothing.
std::uint32_t* RowScratch(int width) {
  static std::vector<std::uint32_t> row;
  if (row.size() < static_cast<std::size_t>(width)) row.resize(static_cast<std::size_t>(width));
  return row.data();
}

// A scaled draw lying wholly inside the window, sampled as SDL's scaling
// blitters sample (16.16 steps, starting half a step in), then blended as a
// tinted one. A draw reaching past an edge goes through a scaled copy in SDL
// and is left to it (false).
bool DrawScaled(const SDL_Surface* source, const SDL_Rect& from, const SDL_FRect& dest,
                const SDL_Color& tint, SDL_Surface* window) {
  const int dx = static_cast<int>(dest.x), dy = static_cast<int>(dest.y);
  const int dw = static_cast<int>(dest.w), dh = static_cast<int>(dest.h);
  // Sizes past 32767 would overflow the 16.16 steps (SDL's own included).
  if (dw <= 0 || dh <= 0 || dx < 0 || dy < 0 || dx + dw > window->w || dy + dh > window->h ||
      from.w > 0x7FFF || from.h > 0x7FFF) {
    return false;
  }
  SDL_RenderFlush(Renderer());
  const int stepX = (from.w << 16) / dw, stepY = (from.h << 16) / dh;
  std::uint32_t* sampled = RowScratch(dw);
  std::uint32_t posY = static_cast<std::uint32_t>(stepY / 2);
  for (int row = 0; row < dh; ++row, posY += static_cast<std::uint32_t>(stepY)) {
    const std::uint32_t* line = SourceRow(source, from.y + static_cast<int>(posY >> 16)) + from.x;
    std::uint32_t posX = static_cast<std::uint32_t>(stepX / 2);
    for (int i = 0; i < dw; ++i) {
      sampled[i] = line[posX >> 16];
      posX += static_cast<std::uint32_t>(stepX);
    }
    BlendTintedPixels(sampled, SurfaceRow(window, dy + row) + dx, dw, tint);
  }
  return true;
}

}  // namespace

bool DirectDrawingOn() { return directAllowed; }
void UseDirectDrawing(bool enabled) { directAllowed = enabled; }

bool DrawDirect(const TextureDraw& draw, int x, int y) {
  const KeptPixels* kept = Kept(draw.texture);
  if (!kept) return false;
  const SDL_Color tint = draw.modulation;
  const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
  // Mirrored, not turned: SDL flips a copy of the picture and blends that
  // tinted, the same arithmetic whatever its channel order; untinted, the
  // copy's order would decide the rounding, so that is left to SDL.
  const bool mirrored = draw.transformed;
  if (mirrored && (draw.angle != 0.0 || !tinted)) return false;
  const bool copy = draw.blend == SDL_BLENDMODE_NONE;
  if (copy ? tinted : draw.blend != SDL_BLENDMODE_BLEND || !kept->blendable) return false;
  SDL_Surface* window = DirectDrawSurface();
  if (!window) return false;
  SDL_Surface* source = kept->pixels.get();
  const SDL_Rect& from = draw.source;
  if (from.x < 0 || from.y < 0 || from.w <= 0 || from.h <= 0 || from.x + from.w > source->w ||
      from.y + from.h > source->h) {
    return false;
  }
  // Where the renderer would put it: nothing when the rectangle misses the
  // picture, otherwise its corner cut to whole pixels towards zero.
  SDL_FRect dest = draw.dest;
  dest.x += static_cast<float>(x);
  dest.y += static_cast<float>(y);
  const bool scaled = static_cast<int>(dest.w) != from.w || static_cast<int>(dest.h) != from.h;
  // SDL's tinted and scaled blends clear the top byte: a window without alpha.
  const bool plain = !tinted && !scaled;
  if (!plain && (copy || window->format->format != SDL_PIXELFORMAT_RGB888)) return false;
  if (scaled && (mirrored || draw.scale != SDL_ScaleModeNearest)) return false;
  const SDL_FRect whole{0.0f, 0.0f, static_cast<float>(window->w), static_cast<float>(window->h)};
  if (!SDL_HasIntersectionF(&dest, &whole)) return true;
  if (scaled) {
    if (!DrawScaled(source, from, dest, tint, window)) return false;
    ++directDraws;
    return true;
  }
  int dx = static_cast<int>(dest.x), dy = static_cast<int>(dest.y);
  int sx = from.x, sy = from.y, w = from.w, h = from.h;
  const SDL_Rect& clip = window->clip_rect;
  if (dx < clip.x) { w -= clip.x - dx; sx += clip.x - dx; dx = clip.x; }
  if (dy < clip.y) { h -= clip.y - dy; sy += clip.y - dy; dy = clip.y; }
  w = std::min(w, clip.x + clip.w - dx);
  h = std::min(h, clip.y + clip.h - dy);
  if (w <= 0 || h <= 0) return true;
  // What the renderer still holds goes down first.
  SDL_RenderFlush(Renderer());
  ++directDraws;
  std::uint32_t* flipped = mirrored ? RowScratch(w) : nullptr;
  const bool flipX = (draw.flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (draw.flip & SDL_FLIP_VERTICAL) != 0;
  for (int row = 0; row < h; ++row) {
    const std::uint32_t* from32 = SourceRow(source, sy + row) + sx;
    std::uint32_t* to32 = SurfaceRow(window, dy + row) + dx;
    if (mirrored) {
      // The picture's pixel for each window pixel, counted from the far edge
      // where it is flipped.
      const int sourceRow = flipY ? from.y + from.h - 1 - (sy - from.y) - row : sy + row;
      const std::uint32_t* line = SourceRow(source, sourceRow);
      for (int i = 0; i < w; ++i) {
        const int column = sx + i;
        flipped[i] = line[flipX ? from.x + from.w - 1 - (column - from.x) : column];
      }
      from32 = flipped;
    }
    if (copy) {
      // SDL copies with streaming stores that bypass the cache, so the blends
      // laid over a copied row then read it back from memory; a plain copy
      // keeps it at hand.
      std::memcpy(to32, from32, static_cast<std::size_t>(w) * 4);
    } else if (tinted) {
      BlendTintedPixels(from32, to32, w, tint);  // every pixel: SDL clears even the clear ones' top byte
    } else {
      const auto [inkFirst, inkEnd] = kept->ink[static_cast<std::size_t>(sy + row)];
      const int first = std::max(sx, inkFirst), end = std::min(sx + w, inkEnd);
      if (first < end) BlendPixels(from32 + (first - sx), to32 + (first - sx), end - first, kept->rounding);
    }
  }
  return true;
}

bool FillDirect(const ShapeDraw& shape) {
  if (shape.kind != ShapeKind::kFilledRects || shape.blend != SDL_BLENDMODE_NONE) return false;
  SDL_Surface* window = DirectDrawSurface();
  if (!window) return false;
  SDL_RenderFlush(Renderer());
  const SDL_Color c = shape.colour;
  const std::uint32_t value = SDL_MapRGBA(window->format, c.r, c.g, c.b, c.a);
  const SDL_Rect whole{0, 0, window->w, window->h};
  for (int i = 0; i < shape.count; ++i) {
    SDL_Rect area{};
    if (!SDL_IntersectRect(&shape.rects[i], &whole, &area)) continue;
    for (int row = area.y; row < area.y + area.h; ++row) {
      std::fill_n(SurfaceRow(window, row) + area.x, area.w, value);
    }
  }
  ++directDraws;
  return true;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith directDrawReset{kit::ResetStep::kSettings, [] {
  directAllowed = DirectDrawingByDefault();
  UseWideBlends(true);
}};
}  // namespace

}  // namespace kit::internal

namespace kit::internal {
long DirectDrawCount() { return directDraws; }
}  // namespace kit::internal
