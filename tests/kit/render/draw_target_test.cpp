// Off-screen targets keep what is drawn into them and lay it onto the
// picture when composed: exactly as if drawn there, without switching the
// renderer's target or reading pixels back.
#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/render/render_testing.h"
#include "kit/render/text.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace {

using picture::Region;
using picture::Rgb;

class DrawTargetTest : public KitTest {
 protected:
  picture::ScratchDir scratch;
  int Solid(unsigned argb, int w, int h) {
    const std::string path = "solid" + std::to_string(argb) + "_" + std::to_string(w) + ".png";
    picture::WriteSolidPng(path, w, h, argb);
    return kit::LoadImageFile(path);
  }
};

// What a stage frame does: shots into a layer between sprites on the picture,
// translucent pieces in both, then the layer composed over everything.
TEST_F(DrawTargetTest, ComposingIsDrawingThereWithoutSwitchesOrReadBacks) {
  const int layer = kit::MakeDrawTarget(800, 600);
  const int sprite = Solid(0xC0FF8020u, 12, 12);  // itself three quarters opaque
  ASSERT_GT(layer, 0);
  ASSERT_GT(sprite, 0);
  auto frame = [&](int shotsTarget) {
    kit::DrawBox(0, 0, 200, 40, kit::MakeColour(20, 40, 90), true);
    for (int i = 0; i < 12; ++i) {
      kit::DrawImage(i * 16, 4, sprite, true);
      kit::SelectDrawTarget(shotsTarget);
      kit::SetBlend(kit::kBlendAlpha, 90 + 10 * i);
      kit::DrawCircle(i * 16 + 6, 20, 5, kit::MakeColour(255, 60, 60), true);
      kit::DrawImage(i * 16 + 3, 24, sprite, true);
      kit::SetBlend(kit::kBlendNone, 0);
      kit::SelectDrawTarget(0);
    }
  };
  frame(0);  // everything straight onto the picture
  const std::vector<Rgb> direct = Region(0, 0, 200, 40);

  kit::ClearDrawTarget();
  const long switches = kit::RendererTargetSwitches();
  const long readBacks = kit::PixelReadBacks();
  frame(layer);
  kit::DrawImage(0, 0, layer, true);
  EXPECT_EQ(kit::RendererTargetSwitches(), switches);
  EXPECT_EQ(kit::PixelReadBacks(), readBacks);
  EXPECT_EQ(Region(0, 0, 200, 40), direct);
}

TEST_F(DrawTargetTest, ComposesAtAnOffsetAndIntoAnotherTarget) {
  const int inner = kit::MakeDrawTarget(40, 40);
  const int outer = kit::MakeDrawTarget(200, 200);
  kit::SelectDrawTarget(inner);
  kit::DrawBox(0, 0, 4, 4, kit::MakeColour(0, 255, 0), true);
  kit::SelectDrawTarget(outer);
  kit::DrawImage(30, 10, inner, true);
  kit::SelectDrawTarget(0);
  kit::DrawImage(5, 7, outer, true);
  EXPECT_EQ(picture::Pixel(35, 17), (Rgb{0, 255, 0}));
  EXPECT_EQ(picture::Pixel(38, 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(picture::Pixel(39, 21), (Rgb{0, 0, 0}));
  EXPECT_EQ(picture::Pixel(34, 17), (Rgb{0, 0, 0}));
}

// The title screen draws the status display into a layer every frame and
// never composes it: the list is bounded, and what it held still shows.
TEST_F(DrawTargetTest, ATargetDrawnPastItsListKeepsEverything) {
  const int layer = kit::MakeDrawTarget(800, 600);
  kit::SelectDrawTarget(layer);
  for (int i = 0; i < 3000; ++i) {
    kit::DrawBox(i % 400, i / 400, i % 400 + 1, i / 400 + 1, kit::MakeColour(255, i % 256, 0), true);
  }
  kit::SelectDrawTarget(0);
  kit::DrawImage(0, 0, layer, true);
  EXPECT_EQ(picture::Pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(picture::Pixel(1234 % 400, 1234 / 400), (Rgb{255, 1234 % 256, 0}));
  EXPECT_EQ(picture::Pixel(2999 % 400, 2999 / 400), (Rgb{255, 2999 % 256, 0}));
  kit::ClearDrawTarget();
  kit::SelectDrawTarget(layer);
  kit::ClearDrawTarget();
  kit::SelectDrawTarget(0);
  kit::DrawImage(0, 0, layer, true);
  EXPECT_EQ(picture::Pixel(1234 % 400, 1234 / 400), (Rgb{0, 0, 0}));
}

// Without the cache a text's texture goes right after drawing; a layer that
// holds the text keeps it alive until it is composed.
TEST_F(DrawTargetTest, TextInALayerOutlivesTheTextCache) {
  const int font = kit::CreateFontFromFile(QUILLORB_SOURCE_DIR "/res/font/sorafude-P.ttf", 32);
  ASSERT_GT(font, 0);
  kit::SetTextCacheEnabled(false);
  const int layer = kit::MakeDrawTarget(800, 600);
  kit::SelectDrawTarget(layer);
  kit::DrawText(10, 10, 1.0, 1.0, "Quillorb", kit::MakeColour(255, 255, 255), font);
  kit::SelectDrawTarget(0);
  kit::DrawImage(0, 0, layer, true);
  const auto [left, right] = picture::InkColumns(10, 50);
  EXPECT_GE(left, 10);
  EXPECT_GT(right, left + 50);
}

// The back buffer's clear waits for the next drawing and is left out when
// that drawing covers everything; the picture is the same either way.
TEST_F(DrawTargetTest, TheBackBufferIsClearedBeforeWhateverIsDrawnNext) {
  const int red = kit::MakeColour(255, 0, 0), blue = kit::MakeColour(0, 0, 255);
  kit::DrawBox(0, 0, 800, 600, red, true);
  kit::ClearDrawTarget();
  kit::DrawBox(10, 10, 20, 20, blue, true);
  EXPECT_EQ(picture::Pixel(15, 15), (Rgb{0, 0, 255}));
  EXPECT_EQ(picture::Pixel(30, 30), (Rgb{0, 0, 0}));
  kit::DrawBox(0, 0, 800, 600, red, true);
  kit::ClearDrawTarget();
  kit::SetBlend(kit::kBlendAlpha, 128);  // a translucent cover still needs the clear
  kit::DrawBox(0, 0, 800, 600, blue, true);
  kit::SetBlend(kit::kBlendNone, 0);
  EXPECT_EQ(picture::Pixel(400, 300).r, 0);
  kit::ClearDrawTarget();
  kit::PresentBackBuffer();
  EXPECT_EQ(picture::Pixel(400, 300), (Rgb{0, 0, 0}));
}

// In a window of another size (fullscreen) the picture is drawn into a back
// buffer of its own, directly as in a window of its size, and scaled into the
// window, for the whole frame.
TEST_F(DrawTargetTest, AResizedWindowKeepsItsBackBufferThroughTheFrame) {
  if (kit::ToggleFullscreen() != 0 || !kit::IsFullscreen()) GTEST_SKIP() << "no fullscreen here";
  kit::PumpEvents();
  for (int frame = 0; frame < 2; ++frame) {
    const long direct = kit::DirectDraws();
    kit::SelectBackBuffer();
    kit::DrawBox(0, 0, 800, 600, kit::MakeColour(0, 8, 68), true);
    kit::SelectDrawTarget(0);  // as every object's drawing does
    kit::SelectBackBuffer();
    kit::DrawBox(10, 10, 20, 20, kit::MakeColour(255, 0, 0), true);
    EXPECT_EQ(picture::Pixel(15, 15), (Rgb{255, 0, 0}));
    EXPECT_EQ(picture::Pixel(400, 300), (Rgb{0, 8, 68}));
    EXPECT_EQ(kit::DirectDraws() - direct, 2) << "frame " << frame;
    kit::PresentBackBuffer();
    kit::PumpEvents();
  }
  kit::ToggleFullscreen();
}

TEST_F(DrawTargetTest, SoftwareRasterisersAreToldFromGpus) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::IsSoftwareRasteriser(c.name), c.software) << c.name;
  // Tests draw with the software renderer, as SDL_RENDER_DRIVER asks.
  EXPECT_EQ(kit::RendererName(), "software");
}

}  // namespace
