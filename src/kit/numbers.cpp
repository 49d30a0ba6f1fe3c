/*
 * Scales the game's random integers into doubles and narrows doubles to 32 bits without overflow.
 */
#include "kit/numbers.h"

#include <cmath>
#include <limits>
#include <utility>

#include "kit/clock.h"

namespace kit {

double RandomRange(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  // RandomInt includes its upper bound, so hi itself can come out.
  const int number = RandomInt(kRandomSteps);
  return lo + (number / static_cast<double>(kRandomSteps)) * (hi - lo);
}

double RandomUnit() { return RandomInt(kRandomSteps) / static_cast<double>(kRandomSteps); }

std::int32_t ClampToInt32(double value) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= lowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= highest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace kit
