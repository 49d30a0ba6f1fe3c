/*
 * Checks the registry that loads PNG files into two name-to-handle tables, one for images and one
 * for backgrounds, and cuts sprite sheets into named cells. Each test writes its own small
 * pictures under ./res in a scratch directory, loads them, then looks at handles, sizes or drawn
 * pixels. LoadImages has to run before CutSheets, because the cells are taken from sheets already
 * in the image table.
 */
#include "gfx/graphics_registry.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/render/image.h"
#include "kit/render/render_testing.h"
#include "support/kit_fixture.h"

namespace {

class GraphicsRegistryTest : public KitTest {
 protected:
  // As a member it is built before SetUp runs and destroyed after TearDown, so the whole test
  // works in the scratch directory.
  picture::ScratchDir scratch;
  static std::pair<int, int> Size(int image) {
    // Starting at -1 means a size that was never filled in cannot match an expected one.
    int w = -1, h = -1;
    kit::GetImageSize(image, w, h);
    return {w, h};
  }
};

TEST_F(GraphicsRegistryTest, LoadsEveryMatchingPngUnderItsBaseNameLaterWinning) {
  picture::WriteSolidPng("res/gui/a.png", 4, 4);
  picture::WriteSolidPng("res/gui/old.png/a.png", 8, 8);
  picture::WriteSolidPng("res/gui/title.back.png", 2, 2);
  picture::WriteSolidPng("res/gui/enemies/b.png", 2, 2);
  picture::WriteBytes("res/gui/broken.png", "");
  picture::WriteBytes("res/gui/words.png", "not a png");
  picture::WriteSolidPng("res/bg/cloud01.png", 16, 8);
  EXPECT_TRUE(GraphicsRegistry::LoadImages());
  EXPECT_TRUE(GraphicsRegistry::LoadBackgrounds());
  // Both pictures called "a" count, beside "title" and "cloud01": the later one takes over the
  // name, but the earlier image stays alive.
  EXPECT_EQ(kit::LiveImageCount(), 4);
  EXPECT_EQ(Size(GraphicsRegistry::Image("a")), std::pair(8, 8));
  // The key stops at the first dot, so "title.back.png" is found as "title".
  EXPECT_GT(GraphicsRegistry::Image("title"), 0);
  // The folder "enemies" is not entered, whereas "old.png" is, since its own name matches like a
  // file's.
  EXPECT_EQ(GraphicsRegistry::Image("b"), 0);
  EXPECT_EQ(GraphicsRegistry::Image("broken"), 0);
  EXPECT_EQ(GraphicsRegistry::Image("words"), 0);
  EXPECT_EQ(Size(GraphicsRegistry::Background("cloud01")), std::pair(16, 8));
  EXPECT_EQ(GraphicsRegistry::Image("cloud01"), 0);  // the tables are separate
}

TEST_F(GraphicsRegistryTest, APlainFileInPlaceOfTheFolderIsLoadedUnderItsOwnName) {
  picture::WriteSolidPng("res/gui", 3, 3);
  GraphicsRegistry::LoadImages();
  EXPECT_EQ(Size(GraphicsRegistry::Image("gui")), std::pair(3, 3));
}

TEST_F(GraphicsRegistryTest, MissingFoldersLoadNothing) {
  // A missing folder still counts as success, unlike a missing font in LoadFonts.
  EXPECT_TRUE(GraphicsRegistry::LoadImages());
  EXPECT_TRUE(GraphicsRegistry::LoadBackgrounds());
  EXPECT_EQ(kit::LiveImageCount(), 0);
}

TEST_F(GraphicsRegistryTest, LookupsInsertZeroAndHandBackAReference) {
  int& handle = GraphicsRegistry::Image("nothing");
  EXPECT_EQ(handle, 0);
  handle = 42;
  EXPECT_EQ(GraphicsRegistry::Image("nothing"), 42);
  EXPECT_EQ(GraphicsRegistry::Background("nothing"), 0);
}

TEST_F(GraphicsRegistryTest, CutsTheSheetCells) {
  picture::WriteSolidPng("res/gui/gauge.png", 96, 64);
  // The cells are 64 wide: the first covers x 0 to 63, while the second would need x 64 to 127 of
  // a sheet that ends at 99.
  picture::WriteSolidPng("res/gui/dragon01.png", 100, 32);  // too narrow for two cells
  GraphicsRegistry::LoadImages();
  EXPECT_EQ(GraphicsRegistry::Image("gauge_val_end"), 0);
  GraphicsRegistry::CutSheets();
  const struct {
    const char* cell;
    int w, h;
  } cut[] = {
      {"gauge_out_end", 32, 32}, {"gauge_out_mid", 32, 32}, {"gauge_out_rot", 32, 32},
      {"gauge_val_end", 32, 32}, {"gauge_val_mid", 32, 32}, {"dragon01_fly1", 64, 32},
  };
  for (const auto& c : cut) {
    EXPECT_GT(GraphicsRegistry::Image(c.cell), 0) << c.cell;
    EXPECT_EQ(Size(GraphicsRegistry::Image(c.cell)), std::pair(c.w, c.h)) << c.cell;
  }
  // A cell that could not be cut is stored as -1, whereas a name never stored reads as 0. The
  // bullet cells fail because this test writes no bullet sheet.
  for (const char* cell : {"dragon01_fly2", "dragon01_fly3", "bullet_lazer01", "bullet_normal01",
                           "bullet_normal02"}) {
    EXPECT_EQ(GraphicsRegistry::Image(cell), -1) << cell;
  }
}

TEST_F(GraphicsRegistryTest, BulletCellsComeFromTheirOwnColumns) {
  // 64 x 32: x 32..47 green, x 48..63 blue, the rest red.
  std::vector<unsigned> pixels(64 * 32, 0xFFFF0000u);
  for (int y = 0; y < 32; ++y) {
    for (int x = 32; x < 64; ++x) pixels[y * 64 + x] = x < 48 ? 0xFF00FF00u : 0xFF0000FFu;
  }
  picture::WritePng("res/gui/bullet01.png", 64, 32, pixels);
  GraphicsRegistry::LoadImages();
  GraphicsRegistry::CutSheets();
  kit::DrawImage(0, 0, GraphicsRegistry::Image("bullet_normal01"), true);
  kit::DrawImage(20, 0, GraphicsRegistry::Image("bullet_normal02"), true);
  kit::DrawImage(40, 0, GraphicsRegistry::Image("bullet_lazer01"), true);
  // The numbering runs against the columns: "bullet_normal01" comes from x 48 to 63 and
  // "bullet_normal02" from x 32 to 47.
  EXPECT_EQ(picture::Pixel(5, 5), (picture::Rgb{0, 0, 255}));
  EXPECT_EQ(picture::Pixel(25, 5), (picture::Rgb{0, 255, 0}));
  // Drawn at x 40, this is pixel (31, 31) of the cell, so the red cell is at least 32 pixels wide
  // and high.
  EXPECT_EQ(picture::Pixel(71, 31), (picture::Rgb{255, 0, 0}));
}

}  // namespace
