/*
 * Scales a 32-bit picture into a buffer of another size. ScalePixels picks one of three ways:
 * repeating pixels for a whole scale, linear mixing otherwise, and nearest pixels when the source
 * is a single pixel wide or high. The linear way computes taps for both axes, widens source rows
 * to the target width, then mixes two widened rows for each target row. Its taps and row buffer
 * are static and reused between calls, so calls must not overlap. The vector paths round exactly
 * as Mix does, so the choice of path does not change the pixels.
 */
#include "kit/render/picture_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define QUILLORB_SCALE_LANES 1
#endif

namespace kit {
namespace {

std::uint32_t* Row(const PixelRows& rows, int y) {
  // Widened before multiplying, so that a large picture cannot overflow int.
  return rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.stride;
}

// Where each target pixel's centre falls in the source, as a pixel index
// and the weight (0..256) of the next pixel. The index always leaves a next
// pixel to read: the far edge is the last pair with all weight on its second.
struct Tap {
  int index;
  int weight;
};

// Needs from to be at least 2, or the index at the far edge would be negative. From 2 to 3 pixels
// the taps are (0, 0), (0, 128) and (0, 256): the first pixel, an even mix, and the second pixel.
std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<std::size_t>(to));
  const std::int64_t last = static_cast<std::int64_t>(from - 1) << 16;
  for (int i = 0; i < to; ++i) {
    // (i + 0.5) * from / to - 0.5, in 16.16.
    std::int64_t position = ((2 * static_cast<std::int64_t>(i) + 1) * from << 16) / (2 * to) - 32768;
    // Clamping holds the edges, where centres fall outside the source. Rounding comes before the
    // split into index and weight so that it can carry: a fraction just under 1 becomes the next
    // index with weight 0.
    position = (std::clamp<std::int64_t>(position, 0, last) + 128) >> 8;  // to the nearest 256th
    int index = static_cast<int>(position >> 8);
    int weight = static_cast<int>(position & 255);
    if (index >= from - 1) {
      index = from - 2;
      weight = 256;
    }
    taps[static_cast<std::size_t>(i)] = Tap{index, weight};
  }
  return taps;
}

// Mixes the four channels separately, alpha included. The 128 rounds to nearest: 10 and 20 at
// weight 64 give (1920 + 1280 + 128) >> 8 = 13. Weights 0 and 256 return a and b unchanged.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    out |= ((ca * static_cast<std::uint32_t>(256 - weight) + cb * static_cast<std::uint32_t>(weight) + 128) >> 8)
           << shift;
  }
  return out;
}

// One source row widened to the target's width.
void WidenRow(const std::uint32_t* source, const std::vector<Tap>& taps, std::uint32_t* out, int i = 0) {
  // The start i is the number of pixels a wider pass has already written; the loops below carry on
  // from there.
  const int n = static_cast<int>(taps.size());
#ifdef QUILLORB_SCALE_LANES
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  for (; i + 2 <= n; i += 2) {
    const Tap& t0 = taps[static_cast<std::size_t>(i)];
    const Tap& t1 = taps[static_cast<std::size_t>(i) + 1];
    // Each load holds a pixel and its right neighbour.
    const __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + t0.index)), zero);
    const __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + t1.index)), zero);
    const auto w0 = static_cast<short>(t0.weight), w1 = static_cast<short>(t1.weight);
    const auto v0 = static_cast<short>(256 - t0.weight), v1 = static_cast<short>(256 - t1.weight);
    // The arguments run from the highest lane down, so the pixel itself, in the low four lanes,
    // gets 256 - weight and its neighbour gets weight. Only the low 16 bits of each product are
    // kept, which is enough for an unsigned value up to 65280.
    const __m128i a = _mm_mullo_epi16(p0, _mm_set_epi16(w0, w0, w0, w0, v0, v0, v0, v0));
    const __m128i b = _mm_mullo_epi16(p1, _mm_set_epi16(w1, w1, w1, w1, v1, v1, v1, v1));
    // Unsigned sums up to 255 * 256 + 128: they fit the 16-bit lanes.
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), half);
    // The shift must be the logical one, as sums may have the top bit set. Afterwards each lane is
    // at most 255, so packing does not saturate.
    const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), packed);
  }
#endif
  // Takes the odd last pixel, or the whole row where there are no vector lanes.
  for (; i < n; ++i) {
    const Tap& t = taps[static_cast<std::size_t>(i)];
    out[i] = Mix(source[t.index], source[t.index + 1], t.weight);
  }
}

#ifdef QUILLORB_SCALE_LANES
// Four target pixels at a time, their weights laid out once per geometry (the taps are the same on every
// row), so the loop does no set-up of its own.
struct WideTaps {
  std::vector<std::int32_t> indices;  // four source indices a group
  // Sixteen 16-bit weights twice a group: pixels 0 and 2, then 1 and 3,
  // each as four of (256 - weight) then four of weight.
  std::vector<std::int16_t> weights;
};

// Lays out whole groups of four only; up to three taps at the end are left out, and WidenRow
// handles them from the plain taps.
WideTaps LayOutWide(const std::vector<Tap>& taps) {
  WideTaps wide;
  const std::size_t groups = taps.size() / 4;
  wide.indices.reserve(4 * groups);
  wide.weights.reserve(32 * groups);
  auto lay = [&wide](const Tap& t) {
    wide.weights.insert(wide.weights.end(), 4, static_cast<std::int16_t>(256 - t.weight));
    wide.weights.insert(wide.weights.end(), 4, static_cast<std::int16_t>(t.weight));
  };
  for (std::size_t g = 0; g < groups; ++g) {
    const Tap* t = &taps[4 * g];
    for (int k = 0; k < 4; ++k) wide.indices.push_back(t[k].index);
    // The order 0, 2, 1, 3 matches the byte unpacking in WidenRowWide, which works within 128-bit
    // lanes: the low halves yield pairs 0 and 2, the high halves pairs 1 and 3.
    lay(t[0]), lay(t[2]), lay(t[1]), lay(t[3]);
  }
  return wide;
}

// Compiled for AVX2 whatever the rest of the file is built for, so it may be called only when
// wideMixes is true. Returns how many pixels it wrote, a multiple of four, for WidenRow to
// continue from.
__attribute__((target("avx2"))) int WidenRowWide(const std::uint32_t* source, const WideTaps& wide,
                                                 std::uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(128);
  const std::size_t groups = wide.indices.size() / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::int32_t* at = wide.indices.data() + 4 * g;
    const auto* weights = reinterpret_cast<const __m256i*>(wide.weights.data() + 32 * g);
    // Lane 0 holds pairs 0 and 1, lane 1 pairs 2 and 3: a pixel and its right neighbour each.
    // Four plain loads: a gather instruction costs more on processors patched against
    // its data leak.
    auto pair = [source](std::int32_t index) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + index));
    };
    const __m256i pairs = _mm256_set_m128i(_mm_unpacklo_epi64(pair(at[2]), pair(at[3])),
                                           _mm_unpacklo_epi64(pair(at[0]), pair(at[1])));
    const __m256i even = _mm256_mullo_epi16(_mm256_unpacklo_epi8(pairs, zero), _mm256_loadu_si256(weights));
    const __m256i odd = _mm256_mullo_epi16(_mm256_unpackhi_epi8(pairs, zero), _mm256_loadu_si256(weights + 1));
    // Each pixel's two weighted halves added; sums up to 255 * 256 + 128 fit the 16-bit lanes.
    const __m256i evenSum = _mm256_add_epi16(even, _mm256_shuffle_epi32(even, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m256i oddSum = _mm256_add_epi16(odd, _mm256_shuffle_epi32(odd, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(evenSum, oddSum), half);
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(sum, 8), zero);
    // Packing leaves pixels 0 and 1 at the bottom of one lane and 2 and 3 at the bottom of the
    // other; the permute brings the two halves together before the low 128 bits are stored.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
  }
  return static_cast<int>(4 * groups);
}

// Mixes whole groups of eight pixels and returns the count done; MixRows finishes the rest. Like
// WidenRowWide, it needs AVX2.
__attribute__((target("avx2"))) int MixRowsWide(const std::uint32_t* a, const std::uint32_t* b, int weight,
                                                std::uint32_t* out, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - weight));
  const __m256i half = _mm256_set1_epi16(128);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa),
                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wb)),
                         half),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wb)),
                         half),
        8);
    // Unpacking and packing both work within lanes, so the pixels come back in order without a
    // permute.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

// The processor is asked once, and both AVX2 functions are called only behind this flag.
const bool wideMixes = __builtin_cpu_supports("avx2");
#endif

// A target row between two widened rows.
void MixRows(const std::uint32_t* a, const std::uint32_t* b, int weight, std::uint32_t* out, int n) {
  if (weight == 0 || weight == 256) {
    std::memcpy(out, weight == 0 ? a : b, static_cast<std::size_t>(n) * 4);
    return;
  }
  int i = 0;
#ifdef QUILLORB_SCALE_LANES
  if (wideMixes) i = MixRowsWide(a, b, weight, out, n);
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i half = _mm_set1_epi16(128);
  // Also picks up after the wide pass, which leaves at most seven pixels: one group of four here
  // and up to three for Mix.
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), wb)),
                      half),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                                    _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), wb)),
                      half),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Mix(a[i], b[i], weight);
}

// Relies on to being exactly scale times from in both directions, as WholeScale has established.
// At scale 3 a row A B becomes A A A B B B and is written three times; at scale 1 this is a plain
// copy.
void ScaleWhole(const PixelRows& from, const PixelRows& to, int scale) {
  for (int y = 0; y < from.height; ++y) {
    const std::uint32_t* source = Row(from, y);
    std::uint32_t* first = Row(to, y * scale);
    std::uint32_t* out = first;
    for (int x = 0; x < from.width; ++x) out = std::fill_n(out, scale, source[x]);
    for (int copy = 1; copy < scale; ++copy) {
      // Copies the width rather than the stride, leaving anything between the rows untouched.
      std::memcpy(Row(to, y * scale + copy), first, static_cast<std::size_t>(to.width) * 4);
    }
  }
}

void ScaleLinear(const PixelRows& from, const PixelRows& to) {
  static std::vector<Tap> across, down;
#ifdef QUILLORB_SCALE_LANES
  static WideTaps wideAcross;
#endif
  static int acrossFrom = 0, downFrom = 0;
  // The length of the taps records the target size and acrossFrom the source size; a change in
  // either makes the taps stale. The wide layout is derived from them, so it is rebuilt in the
  // same step.
  if (across.size() != static_cast<std::size_t>(to.width) || acrossFrom != from.width) {
    across = Taps(from.width, to.width);
    acrossFrom = from.width;
#ifdef QUILLORB_SCALE_LANES
    if (wideMixes) wideAcross = LayOutWide(across);
#endif
  }
  if (down.size() != static_cast<std::size_t>(to.height) || downFrom != from.height) {
    down = Taps(from.height, to.height);
    downFrom = from.height;
  }
  // Two widened rows, each in the slot of its row's parity, kept while used.
  static std::vector<std::uint32_t> widened;
  const auto width = static_cast<std::size_t>(to.width);
  widened.resize(2 * width);
  // Starts empty on each call, because the source pixels may have changed even when the sizes have
  // not.
  int held[2] = {-1, -1};
  auto widenedRow = [&](int y) {
    // Rows index and index + 1 differ in parity, so fetching the second cannot overwrite the first
    // while both are being mixed. The indices never decrease down the target, so a source row is
    // widened at most once per call.
    std::uint32_t* slot = widened.data() + static_cast<std::size_t>(y & 1) * width;
    if (held[y & 1] != y) {
      int done = 0;
#ifdef QUILLORB_SCALE_LANES
      if (wideMixes) done = WidenRowWide(Row(from, y), wideAcross, slot);
#endif
      WidenRow(Row(from, y), across, slot, done);
      held[y & 1] = y;
    }
    return slot;
  };
  for (int y = 0; y < to.height; ++y) {
    const Tap& tap = down[static_cast<std::size_t>(y)];
    std::uint32_t* out = Row(to, y);
    // With all the weight on one row, the other is not fetched, which saves widening it.
    if (tap.weight == 0) {
      std::memcpy(out, widenedRow(tap.index), width * 4);
    } else if (tap.weight == 256) {
      std::memcpy(out, widenedRow(tap.index + 1), width * 4);
    } else {
      MixRows(widenedRow(tap.index), widenedRow(tap.index + 1), tap.weight, out, to.width);
    }
  }
}

// Rounds down to a source pixel and reads no neighbour, so a source one pixel wide or high works.
// From 3 to 7 pixels the columns picked are 0, 0, 0, 1, 1, 2, 2.
void ScaleNearest(const PixelRows& from, const PixelRows& to) {
  for (int y = 0; y < to.height; ++y) {
    const std::uint32_t* source = Row(from, static_cast<int>(static_cast<std::int64_t>(y) * from.height / to.height));
    std::uint32_t* out = Row(to, y);
    for (int x = 0; x < to.width; ++x) out[x] = source[static_cast<std::int64_t>(x) * from.width / to.width];
  }
}

}  // namespace

// 320 x 240 to 960 x 720 gives 3, while 960 x 700 gives 0 because the heights disagree. Shrinking
// gives 0 as well.
int WholeScale(int fromWidth, int fromHeight, int toWidth, int toHeight) {
  if (fromWidth <= 0 || fromHeight <= 0 || toWidth % fromWidth != 0) return 0;
  const int scale = toWidth / fromWidth;
  return scale >= 1 && toHeight == scale * fromHeight ? scale : 0;
}

void ScalePixels(const PixelRows& from, const PixelRows& to) {
  // Empty or missing pictures leave the target as it was. The two buffers must not overlap, since
  // target rows are written while source rows are still being read.
  if (!from.pixels || !to.pixels || from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return;
  if (const int scale = WholeScale(from.width, from.height, to.width, to.height)) {
    ScaleWhole(from, to, scale);
  } else if (from.width >= 2 && from.height >= 2) {
    ScaleLinear(from, to);
  } else {
    ScaleNearest(from, to);
  }
}

}  // namespace kit
