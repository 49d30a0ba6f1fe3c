// Renders a title-like and a stage-like frame from the real assets to PNG
// files for a person to look at. Disabled: run with
//   quillorb_tests --gtest_also_run_disabled_tests --gtest_filter='*Snapshot*'
// from the repository root; the pictures land in the working directory.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "gfx/background.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/status_display.h"
#include "kit/image.h"
#include "kit/window.h"
#include "object/player.h"
#include "support/kit_fixture.h"

namespace {

// Prepares the same things a running game needs for a frame: fonts, both layers and the picture
// tables. The paths are relative and the working directory is left as it is.
class SnapshotTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    LoadFonts();
    UpperLayer = kit::MakeDrawTarget(800, 600);
    LowerLayer = kit::MakeDrawTarget(800, 600);
    GraphicsRegistry::LoadImages();
    GraphicsRegistry::LoadBackgrounds();
    // Cuts from the loaded sheets, so it must come after LoadImages.
    GraphicsRegistry::CutSheets();
  }
};

TEST_F(SnapshotTest, DISABLED_TitleAndStageFrames) {
  GameState.frameCount = 400;
  DrawBackground();
  const int white = kit::MakeColour(255, 255, 255);
  // The argument after the font sets the alignment: 0 centres on x, -1 starts there and 1 ends
  // there, so "Level 3" finishes at x 790.
  DrawAlignedText(400, 200, kit::MakeColour(255, 230, 120), FontTable::Font(2), 0, 1.0, 1.0,
                  "Quillorb");
  DrawAlignedText(400, 300, white, FontTable::Font(1), 0, 1.0, 1.0, "ドラゴン ショット");
  DrawAlignedText(400, 400, white, FontTable::Font(0), 0, 1.0, 1.0, "Press any key");
  DrawAlignedText(10, 580, white, FontTable::Font(3), -1, 1.0, 1.0, "Ver0.21");
  DrawAlignedText(790, 580, white, FontTable::Font(0), 1, 1.0, 1.0, "Level 3");
  DrawAlignedText(400, 480, kit::MakeColour(70, 90, 250), FontTable::Font(1), 0, 1.0, 1.0,
                  "ショット ブレス ビーム");
  EXPECT_EQ(kit::SaveBackBufferPng("snapshot_title.png"), 0);

  // Without this the title's texts could show through in the second picture.
  kit::ClearDrawTarget();
  GameState.frameCount = 1000;
  DrawBackground();
  kit::DrawImage(100, 280, GraphicsRegistry::Image("dragon01_fly2"), true);
  kit::DrawImage(600, 200, GraphicsRegistry::Image("hituzi01"), true);
  kit::DrawImage(200, 290, GraphicsRegistry::Image("bullet_normal01"), true);
  kit::DrawImage(240, 290, GraphicsRegistry::Image("bullet_lazer01"), true);
  // The circle goes to the lower layer at 160 of 255, about 63 percent opaque. Blend and target
  // are then put back, or the status display would start from them.
  kit::SelectDrawTarget(LowerLayer);
  kit::SetBlend(kit::kBlendAlpha, 160);
  DrawCircleInWorld(500, 300, 8, kit::MakeColour(255, 120, 200));
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SelectDrawTarget(0);
  StatusValues player;
  player.health = 70;
  player.maxHealth = 120;
  player.mana = 33;
  player.maxMana = 160;
  player.shotType = static_cast<std::int32_t>(ShotType::Breath);
  DrawStatusDisplay(player, 400, 552);
  // The circle reaches the back buffer only here, so composing must come before saving.
  ComposeLayers();
  EXPECT_EQ(kit::SaveBackBufferPng("snapshot_stage.png"), 0);
}

}  // namespace
