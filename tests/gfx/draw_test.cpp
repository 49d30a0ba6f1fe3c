/*
 * Draws text, circles, boxes and layers through the game's drawing calls and checks the result by
 * reading pixels back. The DrawTest fixture starts the kit, moves to the source tree so the
 * relative font path resolves, and loads the fonts before a test asks for a handle. The drawing
 * code works on globals (the font table, ViewOrigin and the two layer handles), so tests that move
 * the view or create layers must leave them at zero again. Expected positions mostly come from
 * drawing the same text twice and comparing, which keeps them independent of the font's exact
 * shapes.
 */
#include "gfx/draw.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/platform/log.h"
#include "kit/render/text.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"

namespace {

using picture::Pixel;
using picture::Rgb;

// The sign comes on top of the padded digits: -42 at 5 gives "-00042", six characters. Yet -7 at 7
// and 12 at 9 come back with no padding at all. The smallest int is written as a subtraction
// because 2147483648 does not fit an int literal.
TEST(IntToTextTest, FormatsWithMinimumDigitsCountingTheSign) {
  const struct {
    int value, digits;
    std::string text;
  } cases[] = {
      {-5, 1, "-5"},     {0, 1, "0"},         {42, 5, "00042"},  {-42, 5, "-00042"},
      {100, 1, "100"},   {7, 7, "0000007"},   {-7, 7, "-7"},     {12, 9, "12"},
      {2147483647, 1, "2147483647"},          {-2147483647 - 1, 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntToText(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(IntToText(-3), "-3");
}

TEST(FontTableTest, UnknownIndexIsInsertedAsZero) {
  EXPECT_EQ(FontTable::Font(7), 0);
  // Font returns a reference into the table, so assigning to the call stores the handle.
  FontTable::Font(7) = 5;
  EXPECT_EQ(FontTable::Font(7), 5);
}

class DrawTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    std::filesystem::current_path(QUILLORB_SOURCE_DIR);
    LoadFonts();
    // Must follow LoadFonts; an earlier lookup would just insert and return 0.
    font = FontTable::Font(0);
  }
  void TearDown() override {
    // ViewOrigin outlives the fixture, so a leftover offset would shift world drawing in later
    // tests.
    ViewOrigin = {};
    KitTest::TearDown();
  }
  int font = 0;
};

TEST_F(DrawTest, LoadsTheFourFontSizes) {
  for (int index = 0; index < 4; ++index) EXPECT_GT(FontTable::Font(index), 0) << index;
  // The indexes are not in size order: the three comparisons chain to 3 < 0 < 1 < 2.
  const int h16 = kit::TextHeightVertical("A", FontTable::Font(0));
  EXPECT_LT(kit::TextHeightVertical("A", FontTable::Font(3)), h16);
  EXPECT_LT(h16, kit::TextHeightVertical("A", FontTable::Font(1)));
  EXPECT_LT(kit::TextHeightVertical("A", FontTable::Font(1)),
            kit::TextHeightVertical("A", FontTable::Font(2)));
}

TEST(LoadFontsTest, AMissingFontIsLoggedAndLeavesTheTableEmpty) {
  kit::WindowSettings settings;
  ASSERT_EQ(kit::Start(settings), 0);
  {
    // An empty working directory makes the relative font path fail. DrawTest would move to the
    // source tree, where the font exists, so this test starts the kit itself.
    picture::ScratchDir scratch;
    kit::CaptureLogForTesting(true);
    EXPECT_FALSE(LoadFonts());
    // The kit's own line, with SDL_ttf's reason, then the game's.
    const auto& log = kit::CapturedLog();
    ASSERT_EQ(log.size(), 2u);
    // rfind with position 0 is a prefix check; the text after it is the library's and may vary.
    EXPECT_EQ(log[0].rfind("kit: opening the font ./res/font/sorafude-P.ttf: ", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "フォント読み込み失敗");
    EXPECT_EQ(FontTable::Font(0), 0);
    EXPECT_EQ(DrawAlignedText(10, 10, 0xFFFFFF, FontTable::Font(0), 0, 1, 1, "AA"), -1);
    kit::CaptureLogForTesting(false);
  }
  kit::Shutdown();
}

// Large nearest-neighbour scaling keeps whole glyph pixels solid while the
// outline copies sit one screen pixel off, so pure outline pixels show.
TEST_F(DrawTest, OutlineIsTheColourDividedByThree) {
  // Each channel is divided as an integer: 70 / 3 gives 23 and 250 / 3 gives 83.
  const struct {
    Rgb colour, outline;
  } cases[] = {{{255, 255, 255}, {85, 85, 85}}, {{70, 90, 250}, {23, 30, 83}}};
  for (const auto& c : cases) {
    kit::ClearDrawTarget();
    EXPECT_EQ(DrawOutlinedText(20, 20, kit::MakeColour(c.colour.r, c.colour.g, c.colour.b), font,
                               8.0, 8.0, "ロエ"),
              0);
    bool sawOutline = false, sawText = false;
    for (int y = 10; y < 200; ++y) {
      for (int x = 10; x < 300; ++x) {
        const Rgb p = Pixel(x, y);
        sawOutline = sawOutline || p == c.outline;
        sawText = sawText || p == c.colour;
      }
    }
    EXPECT_TRUE(sawOutline) << c.colour;
    EXPECT_TRUE(sawText) << c.colour;
  }
}

TEST_F(DrawTest, AlignmentShiftsByTheTruncatedWidth) {
  // A text of odd width tells truncation from rounding.
  std::string text = "A";
  while (kit::TextWidth(text, font) % 2 == 0) text += "i";
  const int w = kit::TextWidth(text, font);
  const int h = kit::TextHeightVertical("AA", font);
  // Gives the first inked column in rows 250 to 349, or -1 if nothing was drawn. Subtracting two
  // such edges cancels the outline and the first glyph's side bearing, leaving the alignment shift
  // alone.
  auto leftEdge = [&](int align, double scale) {
    kit::ClearDrawTarget();
    DrawAlignedText(400, 300, 0xFFFFFF, font, align, scale, scale, text);
    return picture::InkColumns(250, 350).first;
  };
  const int left = leftEdge(-1, 1.0);
  ASSERT_GE(left, 0);
  EXPECT_EQ(left - leftEdge(0, 1.0), w / 2);
  EXPECT_EQ(left - leftEdge(1, 1.0), w);
  const int scaledLeft = leftEdge(-1, 1.5);
  // Scaling comes before truncation: a width of 9 gives 9 * 1.5 * 0.5 = 6.75, so a shift of 6.
  EXPECT_EQ(scaledLeft - leftEdge(0, 1.5), static_cast<int>(w * 1.5 * 0.5));

  // Vertically the anchor is half of "AA" set top to bottom above the text's top.
  kit::ClearDrawTarget();
  DrawOutlinedText(100, 300 - static_cast<int>(h * 0.5), 0xFFFFFF, font, 1.0, 1.0, text);
  const unsigned direct = kit::ReadBackBufferPixel(100 + w / 2, 300);
  std::vector<Rgb> column;
  for (int y = 250; y < 350; ++y) column.push_back(Pixel(100 + w / 2, y));
  kit::ClearDrawTarget();
  DrawAlignedText(100, 300, 0xFFFFFF, font, -1, 1.0, 1.0, text);
  for (int y = 250; y < 350; ++y) EXPECT_EQ(Pixel(100 + w / 2, y), column[y - 250]) << y;
  (void)direct;
}

TEST_F(DrawTest, WorldTextTruncatesWhileShapesRoundDown) {
  // World x 100 becomes -0.5 on screen, where rounding down gives -1 and truncation gives 0. A
  // whole-number origin could not tell the two apart.
  ViewOrigin = {100.5, 0.0};
  // The circle's centre lands on screen x -1 (rounded down), so x 1 stays dark.
  DrawCircleInWorld(100.0, 50.0, 1.9, kit::MakeColour(255, 0, 0));
  EXPECT_EQ(Pixel(0, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(1, 50), (Rgb{0, 0, 0}));
  // The corners are at -1.5 and 1.5, which round down to -2 and 1.
  DrawBoxInWorld(99.0, 60.0, 102.0, 62.0, kit::MakeColour(0, 255, 0));
  EXPECT_EQ(Pixel(0, 60), (Rgb{0, 255, 0}));  // x -2 .. 0, the second corner left out
  EXPECT_EQ(Pixel(1, 60), (Rgb{0, 0, 0}));

  // The text anchored at world x 100 lands on screen x 0 (truncated), not -1.
  DrawAlignedTextInWorld(100.0, 200.5, 0xFFFFFF, font, -1, 1.0, 1.0, "Mana");
  std::vector<Rgb> world;
  for (int x = 0; x < 60; ++x) world.push_back(Pixel(x, 200));
  kit::ClearDrawTarget();
  DrawAlignedText(0, 200, 0xFFFFFF, font, -1, 1.0, 1.0, "Mana");
  for (int x = 0; x < 60; ++x) EXPECT_EQ(Pixel(x, 200), world[x]) << x;
}

TEST_F(DrawTest, ComposeLaysLowerThenUpperAndClearsBoth) {
  UpperLayer = kit::MakeDrawTarget(800, 600);
  LowerLayer = kit::MakeDrawTarget(800, 600);
  kit::DrawBox(0, 0, 40, 10, kit::MakeColour(0, 0, 255), true);
  kit::SelectDrawTarget(LowerLayer);
  kit::DrawBox(0, 0, 20, 10, kit::MakeColour(255, 0, 0), true);
  kit::SelectDrawTarget(UpperLayer);
  kit::DrawBox(10, 0, 20, 10, kit::MakeColour(0, 255, 0), true);
  kit::SelectDrawTarget(0);
  // Column 5 is covered by the lower layer alone, column 15 by both, and column 30 by neither, so
  // the three colours below prove the stacking order.
  ComposeLayers();
  EXPECT_TRUE(kit::IsBackBufferSelected());
  EXPECT_EQ(Pixel(5, 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(15, 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(Pixel(30, 5), (Rgb{0, 0, 255}));
  EXPECT_EQ(kit::ReadDrawTargetPixel(LowerLayer, 5, 5), 0u);
  EXPECT_EQ(kit::ReadDrawTargetPixel(UpperLayer, 15, 5), 0u);
  // Clears the global handles so that later tests do not compose targets made here.
  UpperLayer = LowerLayer = 0;
}

TEST_F(DrawTest, ComposeWithoutLayersLeavesThePictureAlone) {
  UpperLayer = LowerLayer = 0;
  kit::DrawBox(0, 0, 10, 10, kit::MakeColour(0, 0, 255), true);
  ComposeLayers();
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 255}));
  EXPECT_TRUE(kit::IsBackBufferSelected());
}

}  // namespace
