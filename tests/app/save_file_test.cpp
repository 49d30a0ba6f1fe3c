#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/game_state.h"
#include "app/save_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(ParseIntTest, ReadsTheLeadingIntegerLikeFormattedInput) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"3", true, 3},          {"  12abc", true, 12},     {"+5", true, 5},
      {"-2", true, -2},        {"\t7\r", true, 7},        {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},             {"2147483648", false, 0},
      {"-2147483649", false, 0},                          {"99999999999999999999", false, 0},
      {"", false, 0},          {"abc", false, 0},         {"- 2", false, 0},
      {"+", false, 0},         {"   ", false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseInt(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = GameStateData{};
    fs::create_directory("save");
  }
  TempWorkDir dir;
};

TEST_F(SaveFileTest, LoadLevelReadsOnlyTheFirstLine) {
  struct Case {
    std::string bytes;
    int level;
  };
  const Case cases[] = {
      {"3\n", 3},
      {"3", 3},
      {"  12abc\n", 12},
      {"+5\r\n", 5},
      {"-2\n", -2},
      {"abc\n7\n", 0},
      {"\n7\n", 0},
      {"", 0},
      {"4294967296\n", 0},
      {std::string("\x89PNG\0\x01\x02", 7), 0},
      {std::string(100000, '9'), 0},
      {"8\ngarbage\x01\x02\n", 8},
  };
  for (const Case& c : cases) {
    GameState.level = 0;
    WriteFile("save/level.dat", c.bytes);
    LoadLevel();
    EXPECT_EQ(GameState.level, c.level) << c.bytes.substr(0, 20);
  }
}

TEST_F(SaveFileTest, MissingDirectoryOrUnreadableFileLeavesLevelZero) {
  LoadLevel();  // no file
  EXPECT_EQ(GameState.level, 0);
  fs::create_directory("save/level.dat");  // a directory where the file should be
  LoadLevel();
  EXPECT_EQ(GameState.level, 0);
}

TEST_F(SaveFileTest, SaveWritesTheLevelAndALineBreak) {
  GameState.level = 4;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "4\n");
  GameState.level = -1;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "-1\n");
  EXPECT_FALSE(fs::exists("save/level.dat.tmp"));
  GameState.level = 0;
  LoadLevel();
  EXPECT_EQ(GameState.level, -1);
}

TEST_F(SaveFileTest, SaveCreatesAMissingSaveFolder) {
  fs::remove_all("save");
  GameState.level = 6;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "6\n");
}

TEST_F(SaveFileTest, AFailedWriteLeavesThePreviousFileIntact) {
  GameState.level = 2;
  SaveLevel();
  if (geteuid() == 0) {
    // Root writes through permissions; a directory in the temporary file's place fails instead.
    fs::create_directory("save/level.dat.tmp");
  } else {
    chmod("save", 0555);
  }
  GameState.level = 9;
  SaveLevel();
  chmod("save", 0755);
  EXPECT_EQ(ReadFile("save/level.dat"), "2\n");
}

}  // namespace
