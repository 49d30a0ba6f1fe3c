#include "gfx/background.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "gfx/graphics_registry.h"
#include "gfx/picture_support.h"
#include "kit/render/image.h"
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

// The design's way: the sky, then every row drawn whole at its opacity.
void DrawRowsWhole() {
  kit::SetBilinearFilter(true);
  kit::SetBlend(kit::kBlendNone, 0);
  kit::DrawBox(0, 0, 800, 600, kit::MakeColour(0, 8, 68), true);
  for (const BackgroundRow& row : BackgroundRows()) {
    kit::SetBlend(row.opacity < 255 ? kit::kBlendAlpha : kit::kBlendNone, row.opacity);
    for (int i = 0; i < row.count; ++i) kit::DrawImageAt(row.TileX(i), row.top, row.image, true);
  }
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBilinearFilter(false);
}

// DrawBackground leaves out what is hidden or empty and lays rows over the
// sky as ready-made copies; the picture stays that of the rows drawn whole,
// to within the rounding of a translucent row drawn from a copy (2 levels).
TEST_F(BackgroundTest, DrawsWhatTheWholeRowsWouldDraw) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    bool gameArt;
    int cloudWidth, cloudHeight;  // synthetic: clouds 500 high reach into the ground's bands
    int groundWidth;              // synthetic: ground 60 wide starts right of x 0 in early frames
    int frameCount;
  } cases[] = {
      {"game art, frame 0", true, 0, 0, 0, 0},
      {"game art, frame 1000", true, 0, 0, 0, 1000},
      {"game art, frame 4321", true, 0, 0, 0, 4321},
      {"clouds over the far ground", false, 150, 500, 300, 50},
      {"near ground not across the screen", false, 300, 600, 60, 10},
  };
  for (const auto& c : cases) {
    fs::remove_all("res");
    fs::create_directories("res/bg");
    if (c.gameArt) {
      for (const char* name : {"cloud01.png", "surface01.png"}) {
        fs::copy_file(fs::path(QUILLORB_SOURCE_DIR) / "res/bg" / name, fs::path("res/bg") / name);
      }
    } else {
      // Clouds: opaque top, then translucent; ground: clear top rows, a
      // translucent band, an opaque bottom band from row 25.
      std::vector<unsigned> cloud, ground;
      for (int y = 0; y < c.cloudHeight; ++y) {
        cloud.insert(cloud.end(), static_cast<std::size_t>(c.cloudWidth),
                     y < 20 ? 0xFFC0C8FFu : 0x60FFFFFFu - (y % 3 << 24));
      }
      for (int y = 0; y < 120; ++y) {
        ground.insert(ground.end(), static_cast<std::size_t>(c.groundWidth),
                      y < 10 ? 0u : y < 25 ? 0x9020A040u : 0xFF104020u);
      }
      picture::WritePng("res/bg/cloud01.png", c.cloudWidth, c.cloudHeight, cloud);
      picture::WritePng("res/bg/surface01.png", c.groundWidth, 120, ground);
    }
    GraphicsRegistry::LoadBackgrounds();
    GameState.frameCount = c.frameCount;
    DrawRowsWhole();
    const std::vector<Rgb> whole = picture::Region(0, 0, 800, 600);
    // Any pixel it fails to paint would show the magenta under the clear.
    kit::DrawBox(0, 0, 800, 600, kit::MakeColour(255, 0, 255), true);
    kit::ClearDrawTarget();
    DrawBackground();
    const std::vector<Rgb> drawn = picture::Region(0, 0, 800, 600);
    int worst = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      worst = std::max({worst, std::abs(drawn[i].r - whole[i].r), std::abs(drawn[i].g - whole[i].g),
                        std::abs(drawn[i].b - whole[i].b)});
    }
    EXPECT_LE(worst, 2) << c.name;
  }
}

TEST_F(BackgroundTest, WithoutImagesOnlyTheSkyIsDrawn) {
  GameState.frameCount = 777;
  DrawBackground();
  for (const Rgb& p : picture::Region(0, 0, 800, 600)) ASSERT_EQ(p, kSky);
}

}  // namespace
