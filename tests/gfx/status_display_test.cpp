#include "gfx/status_display.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/render/text.h"
#include "object/player.h"
#include "support/kit_fixture.h"

namespace {

using picture::Pixel;
using picture::Rgb;

constexpr int kX = 400, kY = 552, kRow = kY + 16;

// The gauge sheet: every cell opaque white, except column 16 of
// "gauge_val_end", which is green so that slivers can be told apart.
void WriteGaugeSheet() {
  std::vector<unsigned> pixels(96 * 64, 0xFFFFFFFFu);
  for (int y = 32; y < 64; ++y) pixels[y * 96 + 16] = 0xFF00FF00u;
  picture::WritePng("res/gui/gauge.png", 96, 64, pixels);
}

// Over the black picture: the frame shows grey, the health filling red, the
// mana filling blue, the marked column green.
bool Grey(const Rgb& c) { return c.r == c.g && c.g == c.b && c.r > 100; }
bool Red(const Rgb& c) { return c.r > c.g + 60 && c.r > c.b + 60; }
bool Blue(const Rgb& c) { return c.b > c.r + 60 && c.b > c.g + 60; }
bool Green(const Rgb& c) { return c.g > c.r + 30 && c.g > c.b + 30; }

class StatusDisplayTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    WriteGaugeSheet();
    GraphicsRegistry::LoadImages();
    GraphicsRegistry::CutSheets();
    UpperLayer = kit::MakeDrawTarget(800, 600);
    LowerLayer = kit::MakeDrawTarget(800, 600);
  }
  void TearDown() override {
    UpperLayer = LowerLayer = 0;
    KitTest::TearDown();
  }
  void Show(std::int32_t health, std::int32_t maxHealth, std::int32_t mana,
            std::int32_t maxMana) {
    player.health = health;
    player.maxHealth = maxHealth;
    player.mana = mana;
    player.maxMana = maxMana;
    kit::ClearDrawTarget();
    DrawStatusDisplay(player, kX, kY);
    ComposeLayers();
  }
  picture::ScratchDir scratch;
  StatusValues player;
};

struct HealthCase {
  std::int32_t health, maxHealth;
  int frameLeft;              // first column of the frame
  int fillLeft;               // first column of the filling, or -1 for none
  int greenColumn;            // where the marked column lands, or -1
};

TEST_F(StatusDisplayTest, HealthGaugeWidthsAndSlivers) {
  const HealthCase cases[] = {
      {100, 100, kX - 82, kX - 82, kX - 82 + 16},   // w 50, f 50
      {1000, 1000, kX - 282, kX - 282, kX - 266},   // frame capped at 250
      {1, 600, kX - 282, kX - 17, kX - 17},         // f 0 raised to a 1-pixel sliver
      {10, 100, kX - 82, kX - 21, kX - 21},         // f 5: source columns 16..20
      {34, 100, kX - 82, kX - 49, kX - 33},         // f 17: the smallest full filling
      {0, 100, kX - 82, -1, -1},
      {-3, 100, kX - 82, -1, -1},
  };
  for (const HealthCase& c : cases) {
    Show(c.health, c.maxHealth, 0, 0);
    const std::string label = std::to_string(c.health) + "/" + std::to_string(c.maxHealth);
    EXPECT_TRUE(picture::IsBlack(Pixel(c.frameLeft - 1, kRow))) << label;
    EXPECT_FALSE(picture::IsBlack(Pixel(c.frameLeft, kRow))) << label;
    EXPECT_TRUE(Grey(Pixel(kX, kRow))) << label << " centre piece " << Pixel(kX, kRow);
    EXPECT_TRUE(picture::IsBlack(Pixel(kX + 16, kRow))) << label << " no mana gauge";
    for (int x = c.frameLeft; x < kX - 16; ++x) {
      const Rgb p = Pixel(x, kRow);
      if (x == c.greenColumn) {
        EXPECT_TRUE(Green(p)) << label << " x " << x << " " << p;
      } else if (c.fillLeft >= 0 && x >= c.fillLeft) {
        EXPECT_TRUE(Red(p)) << label << " x " << x << " " << p;
      } else {
        EXPECT_TRUE(Grey(p)) << label << " x " << x << " " << p;
      }
    }
  }
}

struct ManaCase {
  std::int32_t mana, maxMana;
  int frameRight;   // last column of the frame
  int fillRight;    // last column of the filling, or -1 for none
  int greenColumn;  // where the marked column lands, or -1
};

TEST_F(StatusDisplayTest, ManaGaugeMirrorsToTheRight) {
  const ManaCase cases[] = {
      {100, 100, kX + 81, kX + 81, kX + 65},   // w 50: end cap mirrored at x + 50
      {1, 600, kX + 281, kX + 16, kX + 16},    // sliver at x + 16
      {20, 20, kX + 41, kX + 25, kX + 25},     // w 10: part of the end cap, mirrored
      {0, 20, kX + 41, -1, -1},
  };
  for (const ManaCase& c : cases) {
    Show(100, 100, c.mana, c.maxMana);
    const std::string label = std::to_string(c.mana) + "/" + std::to_string(c.maxMana);
    EXPECT_FALSE(picture::IsBlack(Pixel(c.frameRight, kRow))) << label;
    EXPECT_TRUE(picture::IsBlack(Pixel(c.frameRight + 1, kRow))) << label;
    for (int x = kX + 16; x <= c.frameRight; ++x) {
      const Rgb p = Pixel(x, kRow);
      if (x == c.greenColumn) {
        EXPECT_TRUE(Green(p)) << label << " x " << x << " " << p;
      } else if (x <= c.fillRight) {
        EXPECT_TRUE(Blue(p)) << label << " x " << x << " " << p;
      } else {
        EXPECT_TRUE(Grey(p)) << label << " x " << x << " " << p;
      }
    }
  }
}

TEST_F(StatusDisplayTest, PutsBlendBrightnessAndTargetBack) {
  Show(50, 100, 50, 100);
  EXPECT_TRUE(kit::IsBackBufferSelected());
  picture::WriteSolidPng("white.png", 1, 1);
  kit::DrawImage(5, 5, kit::LoadImageFile("white.png"), true);
  EXPECT_EQ(Pixel(5, 5), (Rgb{255, 255, 255}));
}

// Not reachable with the dragon's values, but a zero maximum must not divide
// by zero: only the centre piece and a stub of the end cap are drawn.
TEST_F(StatusDisplayTest, ZeroOrNegativeMaximumsDrawNoFilling) {
  for (auto [health, maxHealth] : {std::pair{5, 0}, std::pair{5, -7}, std::pair{0, 1}}) {
    Show(health, maxHealth, 5, -3);
    for (const Rgb& p : picture::Region(0, kRow, 800, 1)) {
      EXPECT_FALSE(Red(p) || Blue(p)) << health << "/" << maxHealth << " " << p;
    }
    EXPECT_TRUE(Grey(Pixel(kX, kRow)));
    EXPECT_TRUE(picture::IsBlack(Pixel(kX - 40, kRow)));
  }
}

TEST_F(StatusDisplayTest, HugeValuesDoNotOverflowTheFillingWidth) {
  Show(2000000000, 2000000000, 2000000000, 2000000000);
  EXPECT_TRUE(Red(Pixel(kX - 100, kRow)));
  EXPECT_TRUE(Blue(Pixel(kX + 100, kRow)));
}

class StatusTextTest : public StatusDisplayTest {
 protected:
  void SetUp() override {
    StatusDisplayTest::SetUp();
    const std::filesystem::path font =
        std::filesystem::path(QUILLORB_SOURCE_DIR) / "res/font/sorafude-P.ttf";
    std::filesystem::create_directories("res/font");
    std::filesystem::copy_file(font, "res/font/sorafude-P.ttf");
    LoadFonts();
  }
  // Brightest channel of the shot label at the top centre.
  int LabelBrightness() {
    int brightest = 0;
    for (const Rgb& p : picture::Region(340, 20, 120, 40)) {
      brightest = std::max({brightest, p.r, p.g, p.b});
    }
    return brightest;
  }
};

TEST_F(StatusTextTest, TextsSitBesideTheCentreLine) {
  Show(100, 100, 40, 100);
  const auto [left, right] = picture::InkColumns(kY - 30, kY - 2);
  // "Health : 100 / 100" ends at x - 16 and "40 : Mana" starts at x + 16,
  // give or take the outline and the glyphs' side bearings.
  EXPECT_LE(right, kX + 16 + kit::TextWidth("40 : Mana", FontTable::Font(0)) + 1);
  EXPECT_GE(left, kX - 16 - kit::TextWidth("Health : 100 / 100", FontTable::Font(0)) - 1);
  EXPECT_LT(left, kX - 100);
  EXPECT_GT(right, kX + 60);
  for (int x = kX - 14; x < kX + 14; ++x) {
    for (int y = kY - 30; y < kY - 2; ++y) {
      EXPECT_TRUE(picture::IsBlack(Pixel(x, y))) << "text crosses the centre at " << x;
    }
  }
}

TEST_F(StatusTextTest, ShotLabelLightsUpOnAChangeAndFades) {
  player.shotType = static_cast<std::int32_t>(ShotType::Shot);
  Show(100, 100, 100, 100);
  EXPECT_EQ(LastShownShotType, 0);
  EXPECT_EQ(ShotLabelTimer, 60);
  EXPECT_EQ(LabelBrightness(), 255);
  for (int i = 0; i < 70; ++i) Show(100, 100, 100, 100);
  EXPECT_EQ(ShotLabelTimer, 0);
  const int dim = LabelBrightness();
  EXPECT_LT(dim, 150);  // 90 / 255 opaque, with the outline showing through
  EXPECT_GT(dim, 60);

  player.shotType = static_cast<std::int32_t>(ShotType::Beam);
  std::vector<int> brightness;
  for (int frame = 1; frame <= 62; ++frame) {
    Show(100, 100, 100, 100);
    brightness.push_back(LabelBrightness());
  }
  EXPECT_EQ(LastShownShotType, 2);
  // Fully opaque for 19 frames, then fading frame by frame over 41 frames
  // until it rests where the old label rested.
  for (int frame = 1; frame <= 19; ++frame) EXPECT_EQ(brightness[frame - 1], 255) << frame;
  for (int frame = 20; frame <= 61; frame += 4) {
    EXPECT_LT(brightness[frame - 1], brightness[frame - 1 - 4]) << frame;
  }
  EXPECT_LT(brightness[19], 255);
  EXPECT_EQ(brightness[60], brightness[61]);
  EXPECT_LT(brightness[59], brightness[58]);
}

TEST_F(StatusTextTest, UnknownShotTypeShowsNoLabel) {
  player.shotType = 9;
  Show(100, 100, 100, 100);
  EXPECT_EQ(LabelBrightness(), 0);
}

}  // namespace
