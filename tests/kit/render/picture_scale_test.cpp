// The game's picture scaled into a window of another size: squares of the
// same pixel at whole scales, linear interpolation with centres on centres
// otherwise, whatever width the row has.
#include "kit/render/picture_scale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Picture {
  std::vector<std::uint32_t> pixels;
  int width, height;
  Picture(int w, int h, std::uint32_t fill = 0) : pixels(static_cast<std::size_t>(w) * h, fill), width(w), height(h) {}
  kit::PixelRows Rows() { return kit::PixelRows{pixels.data(), width, height, width}; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture Noise(int w, int h) {
  std::mt19937 random(11);
  Picture p(w, h);
  for (auto& pixel : p.pixels) pixel = random();
  return p;
}

// Bilinear in doubles, the same mapping: what the fixed-point rows must meet.
double Reference(const Picture& from, int toW, int toH, int x, int y, int shift) {
  auto axis = [](int i, int from, int to, int& index, double& weight) {
    double position = (i + 0.5) * from / to - 0.5;
    position = std::fmin(std::fmax(position, 0.0), from - 1.0);
    index = std::min(static_cast<int>(position), from - 2);
    weight = position - index;
  };
  int x0 = 0, y0 = 0;
  double wx = 0, wy = 0;
  axis(x, from.width, toW, x0, wx);
  axis(y, from.height, toH, y0, wy);
  auto c = [&](int px, int py) { return static_cast<double>((from.At(px, py) >> shift) & 255); };
  const double top = c(x0, y0) * (1 - wx) + c(x0 + 1, y0) * wx;
  const double bottom = c(x0, y0 + 1) * (1 - wx) + c(x0 + 1, y0 + 1) * wx;
  return top * (1 - wy) + bottom * wy;
}

TEST(PictureScaleTest, WholeScalesRepeatEveryPixelIntoASquare) {
  for (int scale : {1, 2, 3}) {
    Picture from = Noise(13, 7);
    Picture to(13 * scale, 7 * scale);
    kit::ScalePixels(from.Rows(), to.Rows());
    for (int y = 0; y < to.height; ++y) {
      for (int x = 0; x < to.width; ++x) {
        ASSERT_EQ(to.At(x, y), from.At(x / scale, y / scale)) << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// Within a level and a half: weights in 256ths, and a rounding after each of
// the two passes.
TEST(PictureScaleTest, OtherScalesInterpolateWithinALevelAndAHalfOfExact) {
  // The letterboxes of an 800 x 600 picture on 1920 x 1080 and 3840 x 2160
  // screens are 1.8 and 3.6 times it; smaller pictures of odd widths here.
  const struct {
    int fromW, fromH, toW, toH;
  } cases[] = {{10, 6, 18, 11}, {11, 7, 39, 25}, {9, 9, 13, 5}, {2, 3, 4, 4}, {17, 3, 7, 10}};
  for (const auto& c : cases) {
    Picture from = Noise(c.fromW, c.fromH);
    Picture to(c.toW, c.toH);
    kit::ScalePixels(from.Rows(), to.Rows());
    for (int y = 0; y < c.toH; ++y) {
      for (int x = 0; x < c.toW; ++x) {
        for (int shift = 0; shift < 32; shift += 8) {
          const double want = Reference(from, c.toW, c.toH, x, y, shift);
          const int got = static_cast<int>((to.At(x, y) >> shift) & 255);
          ASSERT_LE(std::abs(got - want), 1.5)
              << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(PictureScaleTest, AFlatPictureStaysFlatAndEdgesAreHeld) {
  Picture flat(8, 6, 0x00204080u);
  Picture to(23, 17);
  kit::ScalePixels(flat.Rows(), to.Rows());
  for (std::uint32_t pixel : to.pixels) ASSERT_EQ(pixel, 0x00204080u);

  Picture ramp(2, 2);  // black on the left, white on the right
  ramp.pixels = {0, 0xFFFFFFu, 0, 0xFFFFFFu};
  Picture wide(4, 2);
  kit::ScalePixels(ramp.Rows(), wide.Rows());
  const std::uint32_t row[] = {0, 0x404040u, 0xBFBFBFu, 0xFFFFFFu};  // centres at -0.25 (held), 0.25, 0.75, 1.25 (held)
  for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.At(x, 1), row[x]) << x;
}

TEST(PictureScaleTest, AWindowRectangleIsFilledWithinItsRows) {
  // The letterbox is part of a wider surface: nothing beside it is touched.
  Picture from(4, 4, 0x00FFFFFFu);
  Picture surface(12, 6, 0x00123456u);
  kit::PixelRows box{surface.pixels.data() + 1 * 12 + 3, 6, 5, 12};
  kit::ScalePixels(from.Rows(), box);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 1 && y < 6;
      EXPECT_EQ(surface.At(x, y), inside ? 0x00FFFFFFu : 0x00123456u) << x << "," << y;
    }
  }
}

TEST(PictureScaleTest, WholeScalesAreTold) {
  EXPECT_EQ(kit::WholeScale(800, 600, 1600, 1200), 2);
  EXPECT_EQ(kit::WholeScale(800, 600, 800, 600), 1);
  EXPECT_EQ(kit::WholeScale(800, 600, 1440, 1080), 0);
  EXPECT_EQ(kit::WholeScale(800, 600, 1600, 1199), 0);
  EXPECT_EQ(kit::WholeScale(800, 600, 2400, 1200), 0);
}

}  // namespace
