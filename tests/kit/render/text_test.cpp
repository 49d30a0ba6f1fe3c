/*
 * Measures and draws text with a real font file and judges the drawing by pixels read back
 * afterwards. The fixture opens that font at size 16 before each test and keeps its handle for the
 * test body. Cache behaviour is judged through TextRasterisations, a running count, so the tests
 * read it first and compare again after their draws. Brightness, blend and the cache switch stay
 * set from one call to the next, so their order around each DrawText matters.
 */
#include "kit/render/text.h"

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/render/render_testing.h"
#include "support/kit_fixture.h"

namespace {

const std::string kFont = std::string(QUILLORB_SOURCE_DIR) + "/res/font/sorafude-P.ttf";

class TextTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    font = kit::CreateFontFromFile(kFont, 16);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a font
    // that did not open.
    ASSERT_GT(font, 0) << kFont;
  }
  // The same value CreateFontFromFile returns on failure.
  int font = -1;
};

TEST_F(TextTest, FontsComeOnlyFromReadableFontFiles) {
  picture::ScratchDir scratch;
  picture::WriteBytes("fake.ttf", "not a font");
  EXPECT_EQ(kit::CreateFontFromFile("missing.ttf", 16), -1);
  EXPECT_EQ(kit::CreateFontFromFile("fake.ttf", 16), -1);
  EXPECT_EQ(kit::CreateFontFromFile(kFont, 0), -1);
  // A font opened later gets a higher handle than the fixture's; the failed calls before it do not
  // disturb that.
  EXPECT_GT(kit::CreateFontFromFile(kFont, 8), font);
}

TEST_F(TextTest, MeasuresWidthAndVerticalExtentByCharacters) {
  EXPECT_GT(kit::TextWidth("AA", font), kit::TextWidth("A", font));
  EXPECT_EQ(kit::TextWidth("", font), 0);
  const int one = kit::TextHeightVertical("A", font);
  EXPECT_GE(one, 16);
  EXPECT_EQ(kit::TextHeightVertical("AA", font), 2 * one);
  // Three bytes each in UTF-8, one character each.
  EXPECT_EQ(kit::TextHeightVertical("ビーム", font), 3 * one);
  for (int invalid : {0, -1, 77}) {
    EXPECT_EQ(kit::TextWidth("AA", invalid), 0);
    EXPECT_EQ(kit::TextHeightVertical("AA", invalid), 0);
    EXPECT_EQ(kit::DrawText(0, 0, 1.0, 1.0, "AA", 0xFFFFFF, invalid), -1);
  }
  // A first column of -1 means no ink was found, so the refused draws left these rows empty.
  EXPECT_EQ(picture::InkColumns(0, 40).first, -1);
}

TEST_F(TextTest, DrawsInTheGivenColourUnderTheBrightness) {
  const int colour = kit::MakeColour(70, 90, 250);
  EXPECT_EQ(kit::DrawText(10, 10, 4.0, 4.0, "ロ", colour, font), 0);
  kit::SetBrightness(128, 255, 255);
  kit::DrawText(200, 10, 4.0, 4.0, "ロ", colour, font);
  kit::SetBrightness(255, 255, 255);
  // Edge pixels may be blends, so one pixel of the exact colour is enough. Red 70 at brightness
  // 128 becomes 70 * 128 / 255, about 35, while green and blue stay whole. The second glyph starts
  // 190 columns right of the first, hence x + 190.
  bool plain = false, dimmed = false;
  for (int y = 10; y < 90 && !(plain && dimmed); ++y) {
    for (int x = 10; x < 90; ++x) {
      plain = plain || picture::Pixel(x, y) == picture::Rgb{70, 90, 250};
      dimmed = dimmed || picture::Pixel(x + 190, y) == picture::Rgb{35, 90, 250};
    }
  }
  EXPECT_TRUE(plain);
  EXPECT_TRUE(dimmed);
  // Both glyphs lie in these rows, so left belongs to the first and right to the second, whose
  // width is scaled by 4.
  const auto [left, right] = picture::InkColumns(10, 90);
  EXPECT_GE(left, 10);
  EXPECT_LT(right, 200 + 4 * kit::TextWidth("ロ", font) + 1);
}

TEST_F(TextTest, CacheRasterisesATextOnceWhateverItsColour) {
  const long before = kit::TextRasterisations();
  for (int i = 0; i < 5; ++i) {
    kit::DrawText(0, 0, 1.0, 1.0, "Health : 100 / 100", kit::MakeColour(50 * i, 0, 0), font);
  }
  EXPECT_EQ(kit::TextRasterisations() - before, 1);
  kit::SetTextCacheEnabled(false);
  for (int i = 0; i < 5; ++i) kit::DrawText(0, 0, 1.0, 1.0, "Health : 100 / 100", 0, font);
  // One from the cached loop and five more with the cache off, where each draw rasterises again.
  EXPECT_EQ(kit::TextRasterisations() - before, 6);
  EXPECT_EQ(kit::CachedTextCount(), 0);
}

// The caches keep a text apart by font: the same words in a larger font are
// measured and rasterised anew, and drawn larger.
TEST_F(TextTest, TheSameTextInAnotherFontIsItsOwnEntry) {
  const int large = kit::CreateFontFromFile(kFont, 32);
  ASSERT_GT(large, 0);
  const int smallWidth = kit::TextWidth("ロロ", font);
  EXPECT_GT(kit::TextWidth("ロロ", large), smallWidth + smallWidth / 2);
  const long before = kit::TextRasterisations();
  kit::DrawText(0, 0, 1.0, 1.0, "ロロ", 0xFFFFFF, font);
  kit::DrawText(0, 100, 1.0, 1.0, "ロロ", 0xFFFFFF, large);
  EXPECT_EQ(kit::TextRasterisations() - before, 2);
  const int smallInk = picture::InkColumns(0, 60).second - picture::InkColumns(0, 60).first;
  const int largeInk = picture::InkColumns(100, 200).second - picture::InkColumns(100, 200).first;
  EXPECT_GT(largeInk, smallInk + smallInk / 2);
}

// Unscaled text in a colour and opacity is laid down from a copy that
// already has them; it looks as the white text tinted and faded as it is
// drawn (the path without the cache), to within a few levels of rounding.
TEST_F(TextTest, TintedCopiesLookAsTintingAsItDraws) {
  const int colour = kit::MakeColour(70, 90, 250);
  // A background that is not black shows the blend: at opacity 200 some of it still comes through
  // the text.
  kit::DrawBox(0, 0, 400, 120, kit::MakeColour(0, 8, 68), true);
  kit::SetBlend(kit::kBlendAlpha, 200);
  kit::SetBrightness(255, 200, 255);
  kit::DrawText(10, 10, 1.0, 1.0, "Health : 89 / 100", colour, font);
  kit::SetTextCacheEnabled(false);
  kit::DrawText(10, 60, 1.0, 1.0, "Health : 89 / 100", colour, font);
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBrightness(255, 255, 255);
  int inked = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 300; ++x) {
      // The two texts are drawn 50 rows apart, so rows 5 + y and 55 + y hold the same part of
      // each.
      const picture::Rgb copy = picture::Pixel(x, 5 + y), tinted = picture::Pixel(x, 55 + y);
      EXPECT_TRUE(picture::Near(copy, tinted, 3)) << x << "," << y << " " << copy << " " << tinted;
      // Counts pixels clearly unlike the background, since two empty areas would also match each
      // other.
      if (!picture::Near(tinted, picture::Rgb{0, 8, 68}, 20)) ++inked;
    }
  }
  EXPECT_GT(inked, 200);
}

TEST_F(TextTest, CacheStaysBoundedAndKeepsRecentTexts) {
  // This makes capacity + 101 different texts, so some must be dropped, while the repeated one is
  // used again after every number.
  for (int i = 0; i < kit::kTextCacheCapacity + 100; ++i) {
    kit::DrawText(0, 0, 1.0, 1.0, std::to_string(i), 0xFFFFFF, font);
    kit::DrawText(0, 0, 1.0, 1.0, "ショット", 0xFFFFFF, font);  // used every time
  }
  EXPECT_EQ(kit::CachedTextCount(), kit::kTextCacheCapacity);
  const long before = kit::TextRasterisations();
  kit::DrawText(0, 0, 1.0, 1.0, "ショット", 0xFFFFFF, font);
  kit::DrawText(0, 0, 1.0, 1.0, std::to_string(kit::kTextCacheCapacity + 99), 0xFFFFFF, font);
  EXPECT_EQ(kit::TextRasterisations(), before);
  kit::DrawText(0, 0, 1.0, 1.0, "0", 0xFFFFFF, font);  // long since dropped
  EXPECT_EQ(kit::TextRasterisations(), before + 1);
}

}  // namespace
