/*
 * Computes sine and cosine from double arithmetic, and scales random integers and clamps doubles.
 * Quadrant takes the nearest multiple of pi/2 off the angle, sums a series on the small remainder
 * and picks series and sign by quarter turn. The remainder stays a Wide until the series' last
 * addition, so the rounding errors of the steps before are carried along. This relies on the
 * additions being done as written: reordered, the error terms would cancel to zero.
 */
#include "kit/platform/numbers.h"

#include <cmath>
#include <limits>
#include <utility>

#include "kit/platform/clock.h"

namespace kit {
namespace {
// Double-double arithmetic: a value held as an unevaluated sum hi + lo.
struct Wide { double hi, lo; };

// Needs |a| >= |b| (or a zero) for lo to be the exact rounding error; ExactSum takes either order.
Wide QuickSum(double a, double b) { const double s = a + b; return {s, b - (s - a)}; }
Wide ExactSum(double a, double b) {
  const double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
// Halves short enough that the products of two of them in ExactProduct are exact.
void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}
Wide ExactProduct(double a, double b) {
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
Wide Add(Wide a, Wide b) {
  Wide s = ExactSum(a.hi, b.hi);
  const Wide t = ExactSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickSum(s.hi, s.lo);
}
Wide Multiply(Wide a, Wide b) {
  Wide p = ExactProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickSum(p.hi, p.lo);
}
Wide Divide(Wide a, double b) {
  const double q1 = a.hi / b;
  const Wide p = ExactProduct(q1, b);
  // What the first quotient leaves over, divided again, gives the low part.
  const Wide r = Add(a, {-p.hi, -p.lo});
  const double q2 = r.hi / b;
  return QuickSum(q1, q2);
}
// pi/2 in pieces of at most 33 bits, so a piece times a quarter-turn count
// below 2^20 is exact.
constexpr double kHalfPi[] = {0x1.921fb544p+0, 0x1.0b4611a6p-34, 0x1.3198a2ep-69, 0x1.b839a252p-104};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kLargest = 1.0e6;

// x - k pi/2 with about 100 good bits.
Wide Reduce(double x, double k) {
  Wide r{x - k * kHalfPi[0], 0.0};
  for (int i = 1; i < 4; ++i) r = Add(r, {-k * kHalfPi[i], 0.0});
  return r;
}
// sin r and cos r for |r| <= pi/4 by their series, summed in double-double.
double SinSeries(Wide r) {
  const Wide r2 = Multiply(r, r);
  Wide t{1.0, 0.0};
  // Horner's scheme from the highest term, r^29/29!, inwards; each pass makes t = 1 - r2 t /
  // (2n(2n+1)).
  for (int n = 14; n >= 1; --n) {
    t = Divide(Multiply(r2, t), -(2.0 * n) * (2.0 * n + 1.0));
    t = Add({1.0, 0.0}, t);
  }
  const Wide s = Multiply(r, t);
  return s.hi + s.lo;
}
double CosSeries(Wide r) {
  const Wide r2 = Multiply(r, r);
  Wide t{1.0, 0.0};
  for (int n = 14; n >= 1; --n) {
    t = Divide(Multiply(r2, t), -(2.0 * n - 1.0) * (2.0 * n));
    t = Add({1.0, 0.0}, t);
  }
  return t.hi + t.lo;
}
double Quadrant(double x, bool cosine) {
  // Infinity and NaN both give NaN.
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) > kLargest) return cosine ? std::cos(x) : std::sin(x);
  const double k = std::nearbyint(x * kTwoOverPi);
  const Wide r = Reduce(x, k);
  // Adding 4 lifts fmod's negative results: k = -1 gives 3, so the sine is -cos r. Cosine is sine
  // one quarter turn on.
  const int q = (static_cast<int>(std::fmod(k, 4.0)) + 4 + (cosine ? 1 : 0)) & 3;
  switch (q) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
  }
}
}  // namespace


double RandomRange(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  const int number = RandomInt(kRandomSteps);
  return lo + (number / static_cast<double>(kRandomSteps)) * (hi - lo);
}

double RandomUnit() { return RandomInt(kRandomSteps) / static_cast<double>(kRandomSteps); }

std::int32_t ClampToInt32(double value) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= lowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= highest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

double Sin(double radians) { return Quadrant(radians, false); }
double Cos(double radians) { return Quadrant(radians, true); }

}  // namespace kit
