/*
 * Checks the folder search and two path helpers against small trees and tables. Scan collects
 * matching paths and returns how many there are, Next hands them out one by one, and an empty
 * string marks the end. The paths are relative, so each test creates its ScratchDir before writing
 * any file. SplitString and BaseName need no files and are checked from tables.
 */
#include "kit/platform/file_search.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/picture_support.h"
#include "support/watchdog.h"

namespace {

// Uses up the list: a second call returns nothing until Scan runs again. Stopping at the empty
// string works because a found path always has at least one character.
std::vector<std::string> All(kit::FileList& list) {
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
  kit::FileList list;
  // The folder old.png fits the pattern and is entered, while enemies does not, so its b.png goes
  // uncounted. The names readme.txt and notes fail the pattern. Order ignores case: UPPER.PNG
  // comes after title.back.png, though plain byte order would put the capital U first.
  EXPECT_EQ(list.Scan("./res/gui", "*.png"), 5);
  EXPECT_EQ(All(list), (std::vector<std::string>{
                           "./res/gui/a.png", "./res/gui/old.png/a.png",
                           "./res/gui/old.png/deeper.png/c.png", "./res/gui/title.back.png",
                           "./res/gui/UPPER.PNG"}));
}

TEST(FileListTest, ProbesThePathItself) {
  picture::ScratchDir scratch;
  picture::WriteBytes("res/gui", "a plain file");
  kit::FileList list;
  // A path that names a file is itself the single result, even though "gui" does not fit "*.png".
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
  kit::FileList list;
  ASSERT_EQ(list.Scan("d", "*.png"), 2);
  EXPECT_FALSE(list.AtEnd());
  EXPECT_EQ(list.Next(), "d/one.png");
  EXPECT_EQ(list.Next(), "d/two.png");
  // Reading past the end is repeatable: it gives the empty string again and leaves the list at its
  // end until the next Scan.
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
  // One character more: 2 + 252 = 254, and 254 + 5 for "*.png" is 259, just over 258.
  const std::string tooLong = "./" + std::string(252, 'g');
  picture::WriteBytes(fits + "/a.png", "x");
  picture::WriteBytes(tooLong + "/a.png", "x");
  kit::FileList list;
  EXPECT_EQ(list.Scan(fits, "*.png"), 1);
  EXPECT_EQ(list.Scan(tooLong, "*.png"), 0);
}

TEST(FileListTest, NoFolderIsSearchedTwiceAndDanglingLinksCountAsFiles) {
  const Watchdog watchdog(20, "a search through links back to their own folder");
  picture::ScratchDir scratch;
  picture::WriteBytes("res/gui/real.png", "x");
  picture::WriteBytes("res/gui/sub.png/c.png", "x");
  // Two links to their own folder once made the search double at every level.
  std::filesystem::create_directory_symlink(".", "res/gui/a.png");
  std::filesystem::create_directory_symlink(".", "res/gui/b.png");
  std::filesystem::create_directory_symlink("..", "res/gui/sub.png/up.png");
  std::filesystem::create_directory_symlink("sub.png", "res/gui/twin.png");
  std::filesystem::create_symlink("nowhere", "res/gui/gone.png");
  kit::FileList list;
  // The links a.png, b.png and up.png all lead back to gui, which is already being searched.
  // twin.png leads to sub.png, which sorts earlier and has been searched by then, so c.png is
  // listed once, under sub.png. The dangling gone.png makes the third result.
  EXPECT_EQ(list.Scan("./res/gui", "*.png"), 3);
  EXPECT_EQ(All(list), (std::vector<std::string>{"./res/gui/gone.png", "./res/gui/real.png",
                                                 "./res/gui/sub.png/c.png"}));
}

TEST(FileListTest, FoldersNestedDeeperThanThirtyTwoContributeNothing) {
  picture::ScratchDir scratch;
  std::string folder = "res";
  for (int depth = 1; depth <= 33; ++depth) {
    folder += "/d.png";
    // Files exist just at the last allowed depth and one below it, so a count of 1 pins the limit
    // exactly.
    if (depth == 32 || depth == 33) picture::WriteBytes(folder + "/at" + std::to_string(depth) + ".png", "x");
  }
  kit::FileList list;
  ASSERT_EQ(list.Scan("res", "*.png"), 1);
  EXPECT_NE(list.Next().find("/at32.png"), std::string::npos);
}

TEST(SplitStringTest, SplitsAsTheLoadersExpect) {
  // Empty pieces at the front or in the middle are kept, those at the end are dropped: "a//" gives
  // just "a", and "/" gives no pieces. Empty text is the exception and gives one empty piece.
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
  for (const auto& c : cases) EXPECT_EQ(kit::SplitString(c.text, c.delimiters), c.pieces) << c.text;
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
  // The first dot counts from the last slash on, so the dots in "./" and in the folder old.png do
  // not cut the name short.
  for (const auto& [path, name] : cases) EXPECT_EQ(kit::BaseName(path), name) << path;
}

}  // namespace
