#include "kit/platform/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Angle {
  double radians, sine, cosine;  // the true values rounded to the nearest double
};

// Angles of the kinds the game makes (fractions of a turn, a few turns, quarter
// turns), among them several where a C library's last bit is off.
constexpr Angle kAngles[] = {
    {0x1.7f86a2748c6p-4, 0x1.7ef73aeb7407fp-4, 0x1.fdc1d74ec6442p-1},
    {-0x1.4bc08f251d867p+2, 0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44ddfep-2},
    {-0x1.48d72afb147b1p+2, 0x1.d24b6fca3b8c8p-1, 0x1.a6e90831d5b75p-2},
    {0x1.473154a422b38p-4, 0x1.46d8477760e89p-4, 0x1.fe5e09da4e699p-1},
    {0x1.36be270cac88cp+10, -0x1.c83201d3d2cbbp-1, 0x1.d0e2e2b44dccdp-2},
    {0x1.744e61b98d232p+9, -0x1.c18084658f0cdp-5, -0x1.ff3a88e7a30bep-1},
    {0x1p-30, 0x1p-30, 1.0},
    {0x1.921fb54442d18p+0, 1.0, 0x1.1a62633145c07p-54},
    {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -1.0},
    {-0x1.2d97c7f3321d2p+1, -0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bccp-1},
    {0.0, 0.0, 1.0},
    {0x1.5bc3fd0ece4c1p+10, 0x1.3b37fb1bdca45p-1, -0x1.9376253f46300p-1},
};

TEST(Trigonometry, GivesTheNearestDoubleToTheTrueValue) {
  for (const Angle& a : kAngles) {
    EXPECT_EQ(kit::Sin(a.radians), a.sine) << std::hexfloat << a.radians;
    EXPECT_EQ(kit::Cos(a.radians), a.cosine) << std::hexfloat << a.radians;
  }
}

TEST(Trigonometry, IsOddAndEvenAndNanForNoAngle) {
  for (const Angle& a : kAngles) {
    EXPECT_EQ(kit::Sin(-a.radians), -kit::Sin(a.radians));
    EXPECT_EQ(kit::Cos(-a.radians), kit::Cos(a.radians));
  }
  EXPECT_TRUE(std::isnan(kit::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(kit::Cos(NAN)));
}

}  // namespace
