// The copies that make the background cheap, and drawing only some rows.
#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace {

using picture::Region;
using picture::Rgb;

class ImageCopiesTest : public KitTest {
 protected:
  picture::ScratchDir scratch;
  // 6 x 8: two clear rows, two translucent rows (half-opaque orange), then
  // three opaque rows (blue) and a last clear row.
  int Banded() {
    std::vector<unsigned> pixels;
    const unsigned rows[8] = {0, 0, 0x80FF8000u, 0x80FF8000u, 0xFF2040A0u, 0xFF2040A0u,
                              0xFF2040A0u, 0};
    for (unsigned row : rows) pixels.insert(pixels.end(), 6, row);
    picture::WritePng("banded.png", 6, 8, pixels);
    return kit::LoadImageFile("banded.png");
  }
  void Backdrop() { kit::DrawBox(0, 0, 100, 20, kit::MakeColour(0, 8, 68), true); }
};

TEST_F(ImageCopiesTest, RowsOfALoadedImage) {
  const int image = Banded();
  kit::ImageRows rows;
  ASSERT_EQ(kit::GetImageRows(image, rows), 0);
  EXPECT_EQ(rows.firstInk, 2);
  EXPECT_EQ(rows.endInk, 7);
  EXPECT_EQ(rows.firstOpaque, 4);
  EXPECT_EQ(rows.endOpaque, 7);
  EXPECT_EQ(kit::GetImageRows(kit::DeriveImage(0, 0, 2, 2, image), rows), -1);
  EXPECT_EQ(kit::GetImageRows(kit::MakeDrawTarget(4, 4), rows), -1);
}

// Laid over the colour it was made for, the copy gives the very pixels of
// the image drawn there at that opacity, without blending.
TEST_F(ImageCopiesTest, ImageOverColourIsExactAndOpaque) {
  const int image = Banded();
  for (int opacity : {255, 120}) {
    kit::ClearDrawTarget();
    Backdrop();
    kit::SetBlend(kit::kBlendAlpha, opacity);
    kit::DrawImage(0, 0, image, true);
    kit::SetBlend(kit::kBlendNone, 0);
    const std::vector<Rgb> drawn = Region(0, 0, 6, 8);
    const int copy = kit::ImageOverColour(image, opacity, kit::MakeColour(0, 8, 68));
    ASSERT_GT(copy, 0);
    EXPECT_EQ(kit::ImageOverColour(image, opacity, kit::MakeColour(0, 8, 68)), copy);  // kept
    kit::ClearDrawTarget();
    kit::DrawImage(0, 0, copy, false);
    EXPECT_EQ(Region(0, 0, 6, 8), drawn) << "opacity " << opacity;
    kit::ImageRows rows;
    ASSERT_EQ(kit::GetImageRows(copy, rows), 0);
    EXPECT_EQ(rows.firstOpaque, 0);
    EXPECT_EQ(rows.endOpaque, 8);
  }
}

TEST_F(ImageCopiesTest, ImageWithOpacityLooksLikeBlendingAtThatOpacity) {
  const int image = Banded();
  Backdrop();
  kit::SetBlend(kit::kBlendAlpha, 180);
  kit::DrawImage(0, 0, image, true);
  kit::SetBlend(kit::kBlendNone, 0);
  const std::vector<Rgb> blended = Region(0, 0, 6, 8);
  kit::ClearDrawTarget();
  Backdrop();
  kit::DrawImage(0, 0, kit::ImageWithOpacity(image, 180), true);
  const std::vector<Rgb> copied = Region(0, 0, 6, 8);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    EXPECT_TRUE(picture::Near(copied[i], blended[i], 2)) << copied[i] << " " << blended[i];
  }
  EXPECT_FALSE(picture::Near(copied[30], Rgb{0, 8, 68}, 40));  // the opaque band shows
}

TEST_F(ImageCopiesTest, DrawsOnlyTheRowsAsked) {
  const int image = Banded();
  kit::DrawImageRowsAt(10.0f, 5.0f, 4, 6, image, true);
  EXPECT_EQ(picture::Pixel(10, 8), (Rgb{0, 0, 0}));   // row 3 left out
  EXPECT_EQ(picture::Pixel(10, 9), (Rgb{32, 64, 160}));  // row 4
  EXPECT_EQ(picture::Pixel(15, 10), (Rgb{32, 64, 160}));  // row 5
  EXPECT_EQ(picture::Pixel(10, 11), (Rgb{0, 0, 0}));  // row 6 left out
  kit::DrawImageRowsAt(10.0f, 5.0f, 6, 99, image, true);  // clipped to the image
  EXPECT_EQ(picture::Pixel(10, 11), (Rgb{32, 64, 160}));
}

}  // namespace
