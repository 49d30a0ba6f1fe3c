/*
 * Draws small made-up pictures and reads single pixels back to pin down where each image call puts
 * its colours. A test writes a PNG, loads it for a handle, draws through that handle and compares
 * the picture with hand-worked values. Calls that cannot give an image return -1, and drawing with
 * such a handle has to leave the picture black. Blend, brightness and the chosen target stay set
 * between draws, so a test that changes them must set them again before drawing anything that
 * should not be affected.
 */
#include "kit/render/image.h"
#include "kit/render/render_testing.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace {

using picture::Pixel;
using picture::Rgb;

// Alpha is the top byte, then red, green and blue. kClear has no alpha, so its black must not show
// when drawn as transparent.
constexpr unsigned kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu, kClear = 0x00000000u;
// What a pixel reads as where nothing has been drawn; the tests use it to show that a draw stopped
// at its edge.
const Rgb kBlack{0, 0, 0};

class ImageTest : public KitTest {
 protected:
  picture::ScratchDir scratch;

  // A 4 x 1 strip: red, green, blue, white from left to right.
  int Strip() {
    picture::WritePng("strip.png", 4, 1, {kRed, kGreen, kBlue, kWhite});
    return kit::LoadImageFile("strip.png");
  }
  // The name carries the colour and the width, so kRed at width 1 becomes solid4294901760_1.png.
  // The file is written again on each call before it is loaded.
  int Solid(unsigned argb, int w = 1, int h = 1) {
    const std::string path = "solid" + std::to_string(argb) + "_" + std::to_string(w) + ".png";
    picture::WriteSolidPng(path, w, h, argb);
    return kit::LoadImageFile(path);
  }
};

TEST_F(ImageTest, LoadsPngAndReportsItsSize) {
  // The sides differ so that a swapped width and height would show.
  picture::WriteSolidPng("a.png", 7, 5);
  const int image = kit::LoadImageFile("a.png");
  ASSERT_GT(image, 0);
  int w = 0, h = 0;
  EXPECT_EQ(kit::GetImageSize(image, w, h), 0);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
}

TEST_F(ImageTest, FilesThatAreNotUsablePngsGiveMinusOne) {
  picture::WriteSolidPng("good.png", 8, 8);
  std::ifstream in("good.png", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 for the length, 4 for
  // the type, 13 of data and 4 of checksum.
  std::string huge = good.substr(0, 33);
  // IHDR width and height: 100000 x 100000.
  const char dims[8] = {0, 1, static_cast<char>(0x86), static_cast<char>(0xA0),
                        0, 1, static_cast<char>(0x86), static_cast<char>(0xA0)};
  // The width starts at 16, after signature, length and type, and the height follows it.
  // 0x000186A0 is 100000. The count of 8 is needed because the bytes include zeros, which would
  // end a plain C string.
  huge.replace(16, 8, dims, 8);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"text.png", "this is not a picture at all, only words"},
      {"truncated.png", good.substr(0, 40)},
      {"huge.png", huge},
  };
  // The truncated file's 40 bytes reach 7 bytes past IHDR, so it breaks off within the next
  // chunk's length and type, before any pixel data.
  for (const auto& c : cases) {
    picture::WriteBytes(c.name, c.bytes);
    EXPECT_EQ(kit::LoadImageFile(c.name), -1) << c.name;
  }
  // A path that does not exist and one that is a folder must fail in the same way as bad contents.
  EXPECT_EQ(kit::LoadImageFile("missing.png"), -1);
  EXPECT_EQ(kit::LoadImageFile("."), -1);
  // Values no call would give by chance: a failed GetImageSize must leave the caller's variables
  // as they were.
  int w = 3, h = 4;
  EXPECT_EQ(kit::GetImageSize(-1, w, h), -1);
  EXPECT_EQ(kit::GetImageSize(0, w, h), -1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
}

TEST_F(ImageTest, DeriveAcceptsOnlyRectanglesInsideAValidParent) {
  picture::WriteSolidPng("sheet.png", 96, 64);
  const int sheet = kit::LoadImageFile("sheet.png");
  // The sheet is 96 x 64. A cell at 64,32 of 32 x 32 ends exactly on both far edges and is
  // allowed; from x 65 it would end at 97, and from y 33 at 65, so both are refused. Empty and
  // negative sizes are refused too.
  const struct {
    int x, y, w, h;
    bool ok;
  } cases[] = {
      {0, 0, 96, 64, true}, {64, 32, 32, 32, true}, {65, 0, 32, 32, false},
      {0, 33, 32, 32, false}, {-1, 0, 8, 8, false}, {0, 0, 0, 8, false}, {0, 0, 8, -2, false},
  };
  for (const auto& c : cases) {
    const int cell = kit::DeriveImage(c.x, c.y, c.w, c.h, sheet);
    EXPECT_EQ(cell > 0, c.ok) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    if (c.ok) {
      int w = 0, h = 0;
      kit::GetImageSize(cell, w, h);
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      EXPECT_EQ(cell, -1);
    }
  }
  EXPECT_EQ(kit::DeriveImage(0, 0, 8, 8, 0), -1);
  EXPECT_EQ(kit::DeriveImage(0, 0, 8, 8, -1), -1);
  EXPECT_EQ(kit::DeriveImage(0, 0, 8, 8, 9999), -1);
}

TEST_F(ImageTest, DerivedImagesDrawTheirOwnRectangleOfTheParent) {
  const int strip = Strip();
  const int rightHalf = kit::DeriveImage(2, 0, 2, 1, strip);
  // The offset counts from the parent given, not from the sheet: column 1 of the right half is
  // column 2 + 1 = 3 of the strip, the white one.
  const int lastOfHalf = kit::DeriveImage(1, 0, 1, 1, rightHalf);
  kit::DrawImage(10, 0, rightHalf, true);
  kit::DrawImage(20, 0, lastOfHalf, true);
  EXPECT_EQ(Pixel(10, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(11, 0), (Rgb{255, 255, 255}));
  // Black just past the last column shows that the rest of the parent is not drawn along with the
  // part.
  EXPECT_EQ(Pixel(12, 0), kBlack);
  EXPECT_EQ(Pixel(20, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(21, 0), kBlack);
}

TEST_F(ImageTest, MirroredPartAndStretchedDrawsPlaceThePixelsWhereExpected) {
  const int strip = Strip();
  kit::DrawImageMirrored(0, 0, strip, true);
  kit::DrawImagePart(10, 0, 1, 0, 2, 1, strip, true, true);   // green, blue flipped
  // Columns 2 to 5 are asked for, but the strip ends at 3, so two pixels are drawn, at 20 and 21.
  kit::DrawImagePart(20, 0, 2, 0, 4, 1, strip, true, false);  // clipped to blue, white
  // The flip is reckoned over the four columns asked for, not the two left after clipping. Blue,
  // first in the part, lands at 33 and white at 32, while 30 and 31 stay empty.
  kit::DrawImagePart(30, 0, 2, 0, 4, 1, strip, true, true);   // clipped, then flipped
  // The second corner is left out, so columns 40 to 43 and rows 2 and 3 are filled.
  kit::DrawImageStretched(40, 2, 44, 4, Solid(kRed), true);
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  const struct {
    int x, y;
    Rgb colour;
  } expected[] = {
      {0, 0, white}, {1, 0, blue}, {2, 0, green}, {3, 0, red},
      {10, 0, blue}, {11, 0, green}, {12, 0, kBlack},
      {20, 0, blue}, {21, 0, white}, {22, 0, kBlack},
      {31, 0, kBlack}, {32, 0, white}, {33, 0, blue},
      {39, 2, kBlack}, {40, 2, red}, {43, 3, red}, {44, 3, kBlack}, {43, 4, kBlack},
  };
  for (const auto& e : expected) EXPECT_EQ(Pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
}

TEST_F(ImageTest, RotatedHalfTurnPutsTheTopLeftCornerBottomRight) {
  std::vector<unsigned> pixels(16, kWhite);
  pixels[0] = kRed;
  picture::WritePng("corner.png", 4, 4, pixels);
  const int image = kit::LoadImageFile("corner.png");
  // The position is the picture's centre, so 4 x 4 pixels about 12,12 cover 10 to 13 each way.
  // Half a turn takes the red corner from 10,10 to 13,13.
  kit::DrawImageRotated(12.0, 12.0, 1.0, std::numbers::pi, image, true, false);
  EXPECT_EQ(Pixel(13, 13), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(10, 10), (Rgb{255, 255, 255}));
  // With the pivot at the picture's own corner and no turn, that corner lands on 50,50 and the
  // picture reaches 53,53.
  kit::DrawImageRotatedAbout(50.0f, 50.0f, 0.0f, 0.0f, 1.0, 0.0, image, true, false);
  EXPECT_EQ(Pixel(50, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(53, 53), (Rgb{255, 255, 255}));
}

TEST_F(ImageTest, InvalidHandlesDrawNothing) {
  for (int handle : {0, -1, 12345}) {
    kit::DrawImage(0, 0, handle, true);
    kit::DrawImageAt(0.0f, 0.0f, handle, true);
    kit::DrawImageStretched(0, 0, 10, 10, handle, true);
    kit::DrawImageMirrored(0, 0, handle, true);
    kit::DrawImagePart(0, 0, 0, 0, 4, 4, handle, true, true);
    kit::DrawImageRotated(5, 5, 1.0, 0.5, handle, true, false);
    kit::DrawImageRotatedAbout(5, 5, 1, 1, 1.0, 0.5, handle, true, false);
  }
  // Both points lie where a valid image would have been drawn: the stretched draw spans 0 to 9,
  // and the rotated ones are placed at 5,5.
  EXPECT_EQ(Pixel(0, 0), kBlack);
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

TEST_F(ImageTest, BoxesExcludeTheirSecondCornerAndCirclesNeedARadius) {
  const int red = kit::MakeColour(255, 0, 0);
  kit::DrawBox(10, 10, 20, 15, red, true);
  // The corners are sorted first, so the larger coordinates are the ones left out: columns 30 to
  // 39 and rows 10 to 14 are filled, and 40 is not.
  kit::DrawBox(40, 15, 30, 10, red, true);  // corners swapped
  kit::DrawCircle(100, 100, -1, red, true);
  kit::DrawCircle(200, 100, 0, red, true);
  kit::DrawCircle(300, 100, 5, red, true);
  const Rgb r{255, 0, 0};
  EXPECT_EQ(Pixel(10, 10), r);
  EXPECT_EQ(Pixel(19, 14), r);
  EXPECT_EQ(Pixel(20, 14), kBlack);
  EXPECT_EQ(Pixel(19, 15), kBlack);
  EXPECT_EQ(Pixel(30, 10), r);
  EXPECT_EQ(Pixel(40, 10), kBlack);
  EXPECT_EQ(Pixel(100, 100), kBlack);
  // A radius of 0 is a single pixel, while a negative one draws nothing.
  EXPECT_EQ(Pixel(200, 100), r);
  EXPECT_EQ(Pixel(201, 100), kBlack);
  // The radius counts from the centre pixel and includes the rim, so 300 + 5 is red and 306 is
  // not.
  EXPECT_EQ(Pixel(305, 100), r);
  EXPECT_EQ(Pixel(306, 100), kBlack);
  EXPECT_EQ(Pixel(300, 95), r);
  // Four across and four up gives 16 + 16 = 32, more than 5 squared, 25, although both distances
  // are under the radius.
  EXPECT_EQ(Pixel(304, 96), kBlack);  // outside the rim
}

TEST_F(ImageTest, ColoursRoundTripAndClamp) {
  int r = 0, g = 0, b = 0;
  kit::SplitColour(kit::MakeColour(70, 90, 250), r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{70, 90, 250}));
  // Each channel is clamped by itself, -4 to 0 and 300 to 255, and must not spill into its
  // neighbours.
  kit::SplitColour(kit::MakeColour(-4, 300, 255), r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 255, 255}));
}

TEST_F(ImageTest, NoBlendingStillHonoursTheImagesOwnTransparency) {
  picture::WritePng("half.png", 2, 1, {kRed, kClear});
  const int image = kit::LoadImageFile("half.png");
  // A blue ground tells the two outcomes apart: a clear pixel that was wrongly copied would leave
  // black, not blue.
  kit::DrawBox(0, 0, 10, 10, kit::MakeColour(0, 0, 255), true);
  kit::SetBlend(kit::kBlendNone, 0);
  kit::DrawImage(0, 0, image, true);
  EXPECT_EQ(Pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(1, 0), (Rgb{0, 0, 255}));
}

TEST_F(ImageTest, BlendParameterIsClampedAndBrightnessMultiplies) {
  const int white = Solid(kWhite);
  // The image is white and the ground black, so the result is the blend or brightness value
  // itself: alpha 128 gives 128, 330 acts as 255 and -5 as 0. Brightness is held to 0 to 255 in
  // the same way.
  const struct {
    int mode, parameter;
    int br, bg, bb;
    Rgb expected;
  } cases[] = {
      {kit::kBlendAlpha, 330, 255, 255, 255, {255, 255, 255}},
      {kit::kBlendAlpha, -5, 255, 255, 255, {0, 0, 0}},
      {kit::kBlendAlpha, 128, 255, 255, 255, {128, 128, 128}},
      {kit::kBlendNone, 0, 220, 60, 60, {220, 60, 60}},
      {kit::kBlendNone, 0, 300, -1, 128, {255, 0, 128}},
  };
  // Each case gets a column of its own so that no draw blends with an earlier one. The column also
  // names the case when it fails.
  int x = 0;
  for (const auto& c : cases) {
    kit::SetBlend(c.mode, c.parameter);
    kit::SetBrightness(c.br, c.bg, c.bb);
    kit::DrawImage(x, 0, white, true);
    EXPECT_TRUE(picture::Near(Pixel(x, 0), c.expected, 1)) << Pixel(x, 0) << " case " << x;
    ++x;
  }
}

// What a translucent sprite looks like drawn into a layer and composed must
// match drawing it straight onto the picture.
TEST_F(ImageTest, ComposingALayerLooksLikeDrawingDirectly) {
  const int sprite = Solid(0xC0FF8020u, 8, 8);  // orange, itself three quarters opaque
  const int blue = Solid(0xFF2040A0u, 8, 8);
  const int layer = kit::MakeDrawTarget(800, 600);
  ASSERT_GT(layer, 0);
  // Two overlapping squares, blue at x and tinted orange four pixels further right and down. Blend
  // and brightness are put back at the end, because the layer is later drawn with whatever is set.
  auto scene = [&](int x) {
    kit::SetBlend(kit::kBlendAlpha, 150);
    kit::DrawImage(x, 0, blue, true);
    kit::SetBlend(kit::kBlendAlpha, 100);
    kit::SetBrightness(255, 200, 200);
    kit::DrawImage(x + 4, 4, sprite, true);
    kit::SetBlend(kit::kBlendNone, 0);
    kit::SetBrightness(255, 255, 255);
  };
  // The grey reaches under both copies, the direct one from 0 and the composed one from 50, so
  // that they blend with the same ground.
  kit::DrawBox(0, 0, 100, 20, kit::MakeColour(90, 90, 90), true);
  scene(0);
  kit::SelectDrawTarget(layer);
  EXPECT_FALSE(kit::IsBackBufferSelected());
  scene(50);
  kit::SelectDrawTarget(0);
  EXPECT_TRUE(kit::IsBackBufferSelected());
  kit::DrawImage(0, 0, layer, true);
  // The points are blue alone, both squares overlapping, orange alone, and bare ground. A
  // difference of 3 leaves room for the rounding of blending in two steps.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{6, 6}, std::pair{10, 10}, std::pair{20, 2}}) {
    EXPECT_TRUE(picture::Near(Pixel(x, y), Pixel(x + 50, y), 3))
        << "direct " << Pixel(x, y) << " composed " << Pixel(x + 50, y);
  }
  // Two empty pictures would match as well, so this makes sure that something was drawn.
  EXPECT_FALSE(picture::IsBlack(Pixel(56, 6)));
}

TEST_F(ImageTest, DrawTargetsStartTransparentAndOtherHandlesSelectTheBackBuffer) {
  const int layer = kit::MakeDrawTarget(64, 64);
  ASSERT_GT(layer, 0);
  EXPECT_EQ(kit::ReadDrawTargetPixel(layer, 5, 5), 0u);
  EXPECT_EQ(kit::MakeDrawTarget(0, 10), -1);
  const int plain = Solid(kWhite);
  // A loaded picture cannot be drawn into, so choosing it falls back to the back buffer, as does
  // -1 below.
  kit::SelectDrawTarget(plain);
  EXPECT_TRUE(kit::IsBackBufferSelected());
  kit::SelectDrawTarget(layer);
  kit::DrawImage(5, 5, plain, true);
  kit::SelectDrawTarget(-1);
  EXPECT_TRUE(kit::IsBackBufferSelected());
  EXPECT_EQ(kit::ReadDrawTargetPixel(layer, 5, 5), 0xFFFFFFFFu);
  // What went into the layer must not reach the picture, since the layer was not drawn onto it.
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

TEST_F(ImageTest, ShutdownReleasesEveryImage) {
  Strip();
  kit::DeriveImage(0, 0, 1, 1, Strip());
  kit::MakeDrawTarget(16, 16);
  // Two separate loads of the strip, the part derived from the second, and the draw target: the
  // same file loaded twice counts twice, and a derived image counts by itself.
  EXPECT_EQ(kit::LiveImageCount(), 4);
  kit::Shutdown();
  EXPECT_EQ(kit::LiveImageCount(), 0);
  kit::WindowSettings settings;
  ASSERT_EQ(kit::Start(settings), 0);  // the fixture shuts the kit down again
  EXPECT_EQ(kit::LiveImageCount(), 0);
}

}  // namespace
