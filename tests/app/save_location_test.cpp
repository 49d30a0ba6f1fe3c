/*
 * Checks where the user's save folder lies and what becomes of a level saved there. The first test
 * passes the two environment values to the path function as arguments; the fixture tests set the
 * real variables, call UseUserSaveFolder, then save through the global GameState. The chosen
 * folder, the saving switch and GameState outlive a test, so the fixture resets them.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "shared/game_state.h"
#include "app/save_file.h"
#include "app/save_location.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveLocationTest, TheUsersSaveFolderFollowsXdgDataHomeThenHome) {
  EXPECT_EQ(UserSaveFolder("/data", "/home/u"), "/data/quillorb/save");
  EXPECT_EQ(UserSaveFolder(nullptr, "/home/u"), "/home/u/.local/share/quillorb/save");
  EXPECT_EQ(UserSaveFolder("", "/home/u"), "/home/u/.local/share/quillorb/save");
  EXPECT_EQ(UserSaveFolder("relative/data", "/home/u"), "/home/u/.local/share/quillorb/save")
      << "a relative XDG_DATA_HOME is not to be used";
  EXPECT_EQ(UserSaveFolder(nullptr, nullptr), "");
  EXPECT_EQ(UserSaveFolder(nullptr, ""), "");
}

class UserSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = GameStateData{};
    // dir is built before SetUp runs, so this is already the scratch directory. It is absolute, as
    // XDG_DATA_HOME must be to count.
    root = fs::current_path();
  }
  void TearDown() override {
    // Undoes UseUserSaveFolder and turns saving back on for the test that follows.
    UseWorkingSaveFolder();
    SetSavingEnabled(true);
    GameState = GameStateData{};
  }
  TempWorkDir dir;
  fs::path root;
};

TEST_F(UserSaveTest, TheLevelIsKeptInTheUsersDataFolderInTheSameOneLineFormat) {
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  testing::internal::CaptureStderr();
  UseUserSaveFolder();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  GameState.level = 6;
  SaveLevel();
  std::ifstream in(root / "data" / "quillorb" / "save" / "level.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "6\n");
  EXPECT_FALSE(fs::exists(root / "save")) << "nothing in the working directory";
  // Cleared so that the 6 can only come from the file.
  GameState.level = 0;
  LoadLevel();
  EXPECT_EQ(GameState.level, 6);
}

TEST_F(UserSaveTest, AFolderThatCannotBeMadeSaysSoOnceAndTheGameKeepsNothing) {
  // A plain file where a directory is needed makes creating the folder fail for any user, whatever
  // the permissions.
  std::ofstream(root / "plain-file") << "x";
  setenv("XDG_DATA_HOME", (root / "plain-file" / "data").c_str(), 1);
  testing::internal::CaptureStderr();
  UseUserSaveFolder();
  GameState.level = 3;
  SaveLevel();
  SaveLevel();
  LoadLevel();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("will not be saved"), std::string::npos) << err;
  EXPECT_EQ(GameState.level, 3);
  EXPECT_FALSE(fs::exists(root / "save"));
}

TEST_F(UserSaveTest, WithoutXdgDataHomeTheSaveGoesUnderHome) {
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", (root / "home").c_str(), 1);
  UseUserSaveFolder();
  EXPECT_EQ(SaveFolder(), (root / "home" / ".local" / "share" / "quillorb" / "save").string());
  EXPECT_TRUE(fs::is_directory(SaveFolder()));
}

}  // namespace
