// Translucent pictures laid straight into the window must come out exactly as
// the renderer would have drawn them.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "kit/platform/resets.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"

namespace {

class DirectDrawTest : public KitTest {
 protected:
  picture::ScratchDir scratch;

  void TearDown() override {
    kit::UseDirectDrawingForTesting(true);
    kit::UseWideBlendsForTesting(true);
    KitTest::TearDown();
  }

  // Pixels of every kind a sprite has: see-through, solid and in between,
  // over a width that is no multiple of four.
  static std::vector<unsigned> Sprite(int w, int h) {
    std::mt19937 random(7);
    std::vector<unsigned> pixels(static_cast<std::size_t>(w) * h);
    for (unsigned& p : pixels) {
      const unsigned kind = random() % 4;
      const unsigned alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      p = (alpha << 24) | (random() & 0xFFFFFFu);
    }
    return pixels;
  }
};

TEST_F(DirectDrawTest, LaysDownExactlyWhatTheRendererWould) {
  picture::WritePng("sprite.png", 37, 23, Sprite(37, 23));
  const int sprite = kit::LoadImageFile("sprite.png");
  ASSERT_GT(sprite, 0);
  const int faded = kit::ImageWithOpacity(sprite, 180);  // the middle ground's kind of copy
  const int part = kit::DeriveImage(5, 3, 20, 15, sprite);
  const int overSky = kit::ImageOverColour(sprite, 120, kit::MakeColour(0, 8, 68));  // the far ground's kind
  ASSERT_GT(faded, 0);
  ASSERT_GT(part, 0);
  ASSERT_GT(overSky, 0);
  // Whole, cut at every edge, at fractional places either side of zero, and
  // off the picture altogether.
  const float places[][2] = {{10, 10},      {-5.5f, 3.25f}, {790.7f, 590.2f}, {-36.9f, -22.9f},
                             {400.999f, 0}, {-0.5f, -0.5f}, {900, 10},        {12.5f, 599.5f}};
  auto frame = [&] {
    kit::SetBlend(kit::kBlendNone, 0);
    for (int y = 0; y < 600; y += 20) {
      kit::DrawBox(0, y, 800, y + 20, kit::MakeColour(y % 255, (y * 7) % 255, 255 - y % 255), true);
    }
    for (const auto& place : places) {
      for (int image : {sprite, faded, part}) kit::DrawImageAt(place[0], place[1], image, true);
      kit::DrawImageRowsAt(place[0] + 40, place[1], 4, 17, sprite, true);
      // Copied opaque, as the rows over plain sky are.
      kit::DrawImageAt(place[0] + 80, place[1] + 30, overSky, false);
      kit::DrawImageAt(place[0] + 120, place[1] + 30, sprite, false);
      kit::DrawBox(static_cast<int>(place[0]) - 3, static_cast<int>(place[1]) + 60,
                   static_cast<int>(place[0]) + 30, static_cast<int>(place[1]) + 70,
                   kit::MakeColour(200, 30, 90), true);
      // Tinted, faded and scaled, as damage numbers and fading sprites are.
      kit::SetBrightness(83, 83, 0);
      kit::DrawImageAt(place[0] + 160, place[1], sprite, true);
      kit::DrawImageRotated(place[0] + 220, place[1] + 20, 1.245, 0.0, sprite, true, false);
      kit::DrawImageRotated(place[0] + 300, place[1] + 20, 1.0, 0.0, part, true, true);  // mirrored
      kit::SetBrightness(255, 255, 255);
      kit::SetBlend(kit::kBlendAlpha, 190);
      kit::DrawImageAt(place[0] + 160, place[1] + 40, faded, true);
      kit::DrawImageMirrored(static_cast<int>(place[0]) + 300, static_cast<int>(place[1]) + 50, sprite, true);
      kit::DrawImageRotated(place[0] + 220, place[1] + 60, 0.61, 0.0, sprite, true, false);
      kit::SetBlend(kit::kBlendNone, 0);
      kit::DrawImageRotated(place[0] + 260, place[1] + 20, 1.5, 0.0, part, true, false);
    }
    return kit::ReadPixels(0, 0, 0, 800, 600);
  };
  kit::UseDirectDrawingForTesting(false);
  const long before = kit::DirectDraws();
  const std::vector<unsigned> rendered = frame();
  EXPECT_EQ(kit::DirectDraws(), before);
  kit::UseDirectDrawingForTesting(true);
  // With blends eight pixels at a time where the processor allows, and four.
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "eight at a time" : "four at a time");
    kit::UseWideBlendsForTesting(wide);
    const long start = kit::DirectDraws();
    const std::vector<unsigned> direct = frame();
    EXPECT_GE(kit::DirectDraws() - start, 80) << "too few draws went the direct way";
    ASSERT_EQ(direct.size(), rendered.size());
    int differing = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) differing += direct[i] != rendered[i];
    EXPECT_EQ(differing, 0);
  }
}

// The copies made for the ground rows hold what the renderer would have drawn.
// The switches are program-wide state like any other: the reset puts them
// back as a fresh process has them, the direct way on.
TEST_F(DirectDrawTest, TheResetTurnsTheDirectWayBackOn) {
  if (const char* wanted = std::getenv("QUILLORB_DIRECT_DRAW"); wanted && std::string(wanted) == "0") {
    GTEST_SKIP() << "QUILLORB_DIRECT_DRAW=0 turns the direct way off in a fresh process too";
  }
  kit::UseDirectDrawingForTesting(false);
  kit::UseWideBlendsForTesting(false);
  kit::ResetProgramState();
  KitTest::SetUp();
  picture::WritePng("sprite.png", 37, 23, Sprite(37, 23));
  const int sprite = kit::LoadImageFile("sprite.png");
  ASSERT_GT(sprite, 0);
  const long before = kit::DirectDraws();
  kit::DrawImageAt(10, 10, sprite, true);
  EXPECT_EQ(kit::DirectDraws(), before + 1);
}

TEST_F(DirectDrawTest, CopiesHoldWhatTheRendererWouldDraw) {
  picture::WritePng("sprite.png", 37, 23, Sprite(37, 23));
  const int sprite = kit::LoadImageFile("sprite.png");
  ASSERT_GT(sprite, 0);
  kit::UseDirectDrawingForTesting(false);
  const int sky = kit::MakeColour(0, 8, 68);
  for (int opacity : {120, 255}) {
    SCOPED_TRACE(opacity);
    kit::SetBlend(kit::kBlendNone, 0);
    kit::DrawBox(0, 0, 37, 23, sky, true);
    kit::SetBlend(kit::kBlendAlpha, opacity);
    kit::DrawImage(0, 0, sprite, true);
    kit::SetBlend(kit::kBlendNone, 0);
    const int overSky = kit::ImageOverColour(sprite, opacity, sky);
    ASSERT_GT(overSky, 0);
    kit::DrawImage(40, 0, overSky, false);
    EXPECT_EQ(kit::ReadPixels(0, 40, 0, 37, 23), kit::ReadPixels(0, 0, 0, 37, 23));
  }
}

// Turned pictures, mirrored untinted ones, scaled ones reaching past an edge
// or smoothed, tinted copies, and drawing into a layer still go through the
// renderer.
TEST_F(DirectDrawTest, LeavesOtherDrawsToTheRenderer) {
  picture::WriteSolidPng("solid.png", 8, 8, 0xC0FF8020u);
  const int image = kit::LoadImageFile("solid.png");
  const int layer = kit::MakeDrawTarget(800, 600);
  ASSERT_GT(image, 0);
  ASSERT_GT(layer, 0);
  const long before = kit::DirectDraws();
  kit::DrawImageRotated(20, 20, 1.0, 0.5, image, true, false);  // turned
  kit::DrawImageMirrored(40, 20, image, true);                    // mirrored untinted
  kit::DrawImageStretched(790, 590, 810, 610, image, true);       // scaled across an edge
  kit::SetBilinearFilter(true);
  kit::DrawImageStretched(0, 0, 16, 16, image, true);             // scaled smoothly
  kit::SetBilinearFilter(false);
  kit::SetBrightness(200, 255, 255);
  kit::DrawImage(0, 0, image, false);                             // a tinted copy
  kit::SetBrightness(255, 255, 255);
  EXPECT_EQ(kit::DirectDraws(), before);
  kit::SelectDrawTarget(layer);
  kit::DrawImage(0, 0, image, true);
  kit::SelectBackBuffer();
  EXPECT_EQ(kit::DirectDraws(), before);
}

}  // namespace
