#pragma once
// Numbers the whole game shares: fractions drawn from the kit's random
// integers, and whole points held inside the 32-bit range.
#include <cstdint>

namespace kit {

// The largest random integer the game draws for its fractions (2^28 - 1).
inline constexpr int kRandomSteps = 268435455;

// A uniform double between the bounds (both included); swapped bounds are put in order.
double RandomRange(double lo, double hi);
// One draw of the kit's random integer over 0..268435455, scaled to 0..1.
double RandomUnit();
// A whole number of points from a double, held inside the 32-bit range so that
// a huge level or a runaway value cannot overflow (NaN gives 0).
std::int32_t ClampToInt32(double value);

// Sine and cosine of an angle in radians, correctly rounded (to about 2^-100
// before the last rounding) with nothing but double additions and products,
// so every platform and C library gives the same bits: the C libraries' own
// differ in the last bit for a few angles in a thousand, and a run would
// part from its recording. Angles beyond a million radians, which the game
// never makes, fall back to the C library.
double Sin(double radians);
double Cos(double radians);

}  // namespace kit
