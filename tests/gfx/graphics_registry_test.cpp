#include "gfx/graphics_registry.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "kit/image.h"
#include "support/kit_fixture.h"

namespace {

std::vector<std::string> All(FileList& list) {
  std::vector<std::string> paths;
  for (std::string p = list.Next(); !p.empty(); p = list.Next()) paths.push_back(p);
  return paths;
}

TEST(FileListTest, EntersOnlyDirectoriesWhoseNameMatchesAndTakesNamesInOrder) {
  picture::ScratchDir scratch;
  for (const char* path : {"res/gui/title.back.png", "res/gui/a.png", "res/gui/old.png/a.png",
                           "res/gui/enemies/b.png", "res/gui/readme.txt", "res/gui/UPPER.PNG",
                           "res/gui/old.png/deeper.png/c.png", "res/gui/old.png/notes"}) {
    picture::WriteBytes(path, "x");
  }
  FileList list;
  EXPECT_EQ(list.Scan("./res/gui", "*.png"), 5);
  EXPECT_EQ(All(list), (std::vector<std::string>{
                           "./res/gui/a.png", "./res/gui/old.png/a.png",
                           "./res/gui/old.png/deeper.png/c.png", "./res/gui/title.back.png",
                           "./res/gui/UPPER.PNG"}));
}

TEST(FileListTest, ProbesThePathItself) {
  picture::ScratchDir scratch;
  picture::WriteBytes("res/gui", "a plain file");
  FileList list;
  EXPECT_EQ(list.Scan("./res/gui", "*.png"), 1);
  EXPECT_EQ(list.Next(), "./res/gui");
  EXPECT_EQ(list.Scan("./res/missing", "*.png"), 0);
  EXPECT_TRUE(list.AtEnd());
  EXPECT_EQ(list.Next(), "");
  std::filesystem::create_directories("res/empty");
  EXPECT_EQ(list.Scan("./res/empty", "*.png"), 0);
}

TEST(FileListTest, NextPastTheEndGivesEmptyAndAScanStartsOver) {
  picture::ScratchDir scratch;
  picture::WriteBytes("d/one.png", "x");
  picture::WriteBytes("d/two.png", "x");
  FileList list;
  ASSERT_EQ(list.Scan("d", "*.png"), 2);
  EXPECT_FALSE(list.AtEnd());
  EXPECT_EQ(list.Next(), "d/one.png");
  EXPECT_EQ(list.Next(), "d/two.png");
  EXPECT_EQ(list.Next(), "");
  EXPECT_TRUE(list.AtEnd());
  EXPECT_EQ(list.Next(), "");
  ASSERT_EQ(list.Scan("d", "*.png"), 2);
  EXPECT_EQ(list.Next(), "d/one.png");
}

TEST(FileListTest, DirectoriesTooLongForTheSearchContributeNothing) {
  picture::ScratchDir scratch;
  // "./" + name: 253 characters is the longest that still fits 258 with "*.png".
  const std::string fits = "./" + std::string(251, 'f');
  const std::string tooLong = "./" + std::string(252, 'g');
  picture::WriteBytes(fits + "/a.png", "x");
  picture::WriteBytes(tooLong + "/a.png", "x");
  FileList list;
  EXPECT_EQ(list.Scan(fits, "*.png"), 1);
  EXPECT_EQ(list.Scan(tooLong, "*.png"), 0);
}

TEST(FileListTest, LinkLoopsEndAtTheLengthLimitAndDanglingLinksCountAsFiles) {
  picture::ScratchDir scratch;
  picture::WriteBytes("res/gui/a.png", "x");
  std::filesystem::create_directory_symlink(".", "res/gui/loop.png");
  std::filesystem::create_symlink("nowhere", "res/gui/gone.png");
  FileList list;
  const int count = list.Scan("./res/gui", "*.png");
  const std::vector<std::string> paths = All(list);
  ASSERT_EQ(static_cast<int>(paths.size()), count);
  EXPECT_EQ(paths.front(), "./res/gui/a.png");
  EXPECT_NE(std::find(paths.begin(), paths.end(), "./res/gui/gone.png"), paths.end());
  for (const std::string& path : paths) EXPECT_LE(path.size(), 258u + 6u) << path;
  EXPECT_GT(count, 2);  // the loop is followed, but only so deep
}

TEST(SplitStringTest, SplitsAsTheLoadersExpect) {
  const struct {
    std::string text, delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a//b", "/", {"a", "", "b"}},
      {"/a", "/", {"", "a"}},
      {"", "/", {""}},
      {"abc", "/", {"abc"}},
      {"a/", "/", {"a"}},
      {"/", "/", {}},
      {"a//", "/", {"a"}},
      {"title.back.png", ".", {"title", "back", "png"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitString(c.text, c.delimiters), c.pieces) << c.text;
}

TEST(BaseNameTest, TakesTheFileNameUpToItsFirstDot) {
  const std::pair<std::string, std::string> cases[] = {
      {"./res/gui/dragon01.png", "dragon01"},
      {"./res/gui/old.png/boss.big.png", "boss"},
      {"./res/se/shot.wav", "shot"},
      {"./res/gui", "gui"},
      {"plain", "plain"},
      {"/", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(BaseName(path), name) << path;
}

class GraphicsRegistryTest : public KitTest {
 protected:
  picture::ScratchDir scratch;
  static std::pair<int, int> Size(int image) {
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
  EXPECT_EQ(kit::LiveImageCount(), 4);
  EXPECT_EQ(Size(GraphicsRegistry::Image("a")), std::pair(8, 8));
  EXPECT_GT(GraphicsRegistry::Image("title"), 0);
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
  EXPECT_EQ(picture::Pixel(5, 5), (picture::Rgb{0, 0, 255}));
  EXPECT_EQ(picture::Pixel(25, 5), (picture::Rgb{0, 255, 0}));
  EXPECT_EQ(picture::Pixel(71, 31), (picture::Rgb{255, 0, 0}));
}

}  // namespace
