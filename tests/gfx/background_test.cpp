#include "gfx/background.h"

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "gfx/graphics_registry.h"
#include "gfx/picture_support.h"
#include "kit/image.h"
#include "support/kit_fixture.h"

namespace {

using picture::Pixel;
using picture::Rgb;

const Rgb kSky{0, 8, 68};

class BackgroundTest : public KitTest {
 protected:
  void TearDown() override {
    GameState.frameCount = 0;
    KitTest::TearDown();
  }
  // Clouds 200 x 100 white, ground 300 x 120 green unless told otherwise.
  void LoadLayers(int cloudWidth = 200, int groundWidth = 300) {
    picture::WriteSolidPng("res/bg/cloud01.png", cloudWidth, 100, 0xFFFFFFFFu);
    picture::WriteSolidPng("res/bg/surface01.png", groundWidth, 120, 0xFF00FF00u);
    GraphicsRegistry::LoadBackgrounds();
  }
  picture::ScratchDir scratch;
};

struct Expected {
  float shift;
  int count;
  float top;
};

// Worked out by hand from the scroll formula with W 800, H 600, a cloud image
// 200 wide and a ground image 300 x 120.
TEST_F(BackgroundTest, RowsAtTheStartAndAfterAThousandFrames) {
  LoadLayers();
  const struct {
    int frameCount;
    Expected rows[4];
  } cases[] = {
      {0, {{80.0f, 6, 0.0f}, {-28.0f, 4, 430.08f}, {-124.0f, 4, 464.32f}, {-220.0f, 4, 560.0f}}},
      {1000,
       {{-170.0f, 6, 0.0f}, {-208.0f, 4, 430.08f}, {-64.0f, 4, 464.32f}, {-220.0f, 4, 560.0f}}},
  };
  for (const auto& c : cases) {
    GameState.frameCount = c.frameCount;
    const std::vector<BackgroundRow> rows = BackgroundRows();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(rows[i].shift, c.rows[i].shift) << c.frameCount << " row " << i;
      EXPECT_EQ(rows[i].count, c.rows[i].count) << c.frameCount << " row " << i;
      EXPECT_NEAR(rows[i].top, c.rows[i].top, 1e-4) << c.frameCount << " row " << i;
    }
  }
  // In a thousand frames the clouds moved 450 pixels and the near ground 1200.
  GameState.frameCount = 0;
  const float cloudStart = BackgroundRows()[0].start, nearStart = BackgroundRows()[3].start;
  GameState.frameCount = 1000;
  EXPECT_EQ(cloudStart - BackgroundRows()[0].start, 450.0f);
  EXPECT_EQ(nearStart - BackgroundRows()[3].start, 1200.0f);
}

TEST_F(BackgroundTest, TopEdgesUseTheSinglePrecisionFactors) {
  LoadLayers();
  const std::vector<BackgroundRow> rows = BackgroundRows();
  // 0.8 as a float is 0.800000011920929: (100 - 256) * 0.8f * 0.4 + 600 - 120.
  EXPECT_EQ(rows[1].top, static_cast<float>(-49.92000074386597 + 480.0));
  EXPECT_EQ(rows[2].top, static_cast<float>(-15.680000233650208 + 480.0));
  EXPECT_EQ(rows[3].top, 560.0f);
  EXPECT_EQ(rows[1].opacity, 120);
  EXPECT_EQ(rows[2].opacity, 180);
  EXPECT_EQ(rows[3].opacity, 255);
}

TEST_F(BackgroundTest, ScreenWideImagesAreDrawnThreeTimesAndMissingOnesCountAs128) {
  LoadLayers(800, 800);
  EXPECT_EQ(BackgroundRows()[0].count, 3);
  EXPECT_EQ(BackgroundRows()[3].count, 3);
  GraphicsRegistry::Background("cloud01") = 0;
  GraphicsRegistry::Background("surface01") = 0;
  const std::vector<BackgroundRow> rows = BackgroundRows();
  for (const BackgroundRow& row : rows) {
    EXPECT_EQ(row.width, 128);
    EXPECT_EQ(row.count, 8);
  }
  EXPECT_EQ(rows[3].top, 80.0f + 600 - 128);
}

TEST_F(BackgroundTest, DrawsSkyCloudsAndGroundWhereTheRowsSay) {
  LoadLayers();
  DrawBackground();
  // The clouds start at x 80 at frame 0: the sky shows to their left.
  EXPECT_EQ(Pixel(79, 10), kSky);
  EXPECT_EQ(Pixel(80, 10), (Rgb{255, 255, 255}));
  EXPECT_EQ(Pixel(400, 200), kSky);
  // The near ground covers the bottom rows from 560 down, opaque.
  EXPECT_EQ(Pixel(0, 590), (Rgb{0, 255, 0}));
  EXPECT_EQ(Pixel(799, 560), (Rgb{0, 255, 0}));
  // Far ground alone at 120 / 255 over the sky between 430 and 464.
  EXPECT_TRUE(picture::Near(Pixel(300, 440), Rgb{0, 123, 36}, 2)) << Pixel(300, 440);
  EXPECT_EQ(Pixel(300, 429), kSky);

  // Drawing again in the same frame gives the same picture.
  const std::vector<Rgb> first = picture::Region(0, 0, 800, 600);
  DrawBackground();
  EXPECT_TRUE(first == picture::Region(0, 0, 800, 600));

  // The state is put back: an opaque white pixel draws white.
  picture::WriteSolidPng("white.png", 1, 1);
  kit::DrawImage(5, 5, kit::LoadImageFile("white.png"), true);
  EXPECT_EQ(Pixel(5, 5), (Rgb{255, 255, 255}));
}

TEST_F(BackgroundTest, WithoutImagesOnlyTheSkyIsDrawn) {
  GameState.frameCount = 777;
  DrawBackground();
  for (const Rgb& p : picture::Region(0, 0, 800, 600)) ASSERT_EQ(p, kSky);
}

}  // namespace
