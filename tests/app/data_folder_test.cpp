/*
 * Checks how the game finds the folder that holds res/ and where that choice puts the save. The
 * tests build small folder trees under the fixture's root, then go from the check of one folder,
 * through the ordered candidate list and the search over it, to EnterDataFolder, which changes the
 * working directory and the save folder of the whole process. Error boxes are collected in a
 * vector instead of being shown, and TearDown puts the shared save settings back for the tests
 * that follow.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_folder.h"
#include "app/save_file.h"
#include "app/save_location.h"
#include "kit/platform/message_box.h"
#include "kit/test_support.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kResFolders{"gui", "bg", "se", "sound", "bgm", "me", "font"};

// Makes empty subfolders and no files. Naming one of them gives a res/ that lacks just that one,
// so a test can blame a single folder for the result.
void MakeRes(const fs::path& folder, const std::string& leaveOut = "") {
  for (const std::string& sub : kResFolders)
    if (sub != leaveOut) fs::create_directories(folder / "res" / sub);
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::current_path();
    kit::SetErrorBoxSinkForTesting([this](const std::string& caption, const std::string& text) {
      boxes.push_back(caption + "|" + text);
    });
    // The last argument replaces a value inherited from the shell; without it the installed-data
    // test would save in the real user's folder.
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  }
  void TearDown() override {
    // The sink captures this, so it must be gone before the fixture is destroyed.
    kit::SetErrorBoxSinkForTesting(nullptr);
    UseWorkingSaveFolder();
    SetSavingEnabled(true);
  }
  TempWorkDir dir;
  fs::path root;
  std::vector<std::string> boxes;
};

TEST_F(DataFolderTest, ResCountsOnlyWithEveryAssetFolderThoughTheirFilesMayBeMissing) {
  EXPECT_FALSE(HoldsGameData(root / "none"));
  MakeRes(root / "whole");
  EXPECT_TRUE(HoldsGameData(root / "whole")) << "empty folders are an incomplete res/, which runs";
  for (const std::string& sub : kResFolders) {
    MakeRes(root / ("without-" + sub), sub);
    EXPECT_FALSE(HoldsGameData(root / ("without-" + sub))) << sub;
  }
  // Here the name res exists but is a plain file, so a test for mere existence would not do.
  fs::create_directories(root / "file");
  std::ofstream(root / "file" / "res") << "not a folder";
  EXPECT_FALSE(HoldsGameData(root / "file"));
}

TEST_F(DataFolderTest, LooksInTheWorkingDirectoryThenBesideTheGameThenTheInstalledData) {
  // The third entry is derived from the second: /opt/q/bin gives its sibling
  // /opt/q/share/quillorb.
  EXPECT_EQ(DataFolderCandidates("/home/u", "/opt/q/bin", "/usr/share/quillorb"),
            (std::vector<fs::path>{"/home/u", "/opt/q/bin", "/opt/q/share/quillorb",
                                   "/usr/share/quillorb"}));
  // An install found both ways, and a game started in its own folder, are looked at once.
  EXPECT_EQ(DataFolderCandidates("/usr/bin", "/usr/bin", "/usr/share/quillorb"),
            (std::vector<fs::path>{"/usr/bin", "/usr/share/quillorb"}));
  EXPECT_EQ(DataFolderCandidates("/w", "", ""), std::vector<fs::path>{"/w"});

  MakeRes(root / "work", "me");  // someone else's res/ in the working directory
  MakeRes(root / "share" / "quillorb");
  MakeRes(root / "later");
  // The first folder lacks me and the second does not exist, so the third wins; the last is
  // complete too but comes later in the order.
  EXPECT_EQ(FindDataFolder({root / "work", root / "bin", root / "share" / "quillorb", root / "later"}),
            root / "share" / "quillorb");
  EXPECT_EQ(FindDataFolder({root / "work", root / "bin"}), std::nullopt);
}

TEST_F(DataFolderTest, ResInTheWorkingDirectoryKeepsTheSaveInDotSave) {
  MakeRes(root);
  // The installed folder is never made here, so it cannot be what makes the call succeed.
  ASSERT_TRUE(EnterDataFolder((root / "installed").string()));
  EXPECT_EQ(fs::current_path(), root);
  EXPECT_EQ(SaveFolder(), "./save");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DataFolderTest, InstalledDataIsEnteredAndTheSaveGoesToTheUsersDataFolder) {
  MakeRes(root / "installed");
  ASSERT_TRUE(EnterDataFolder((root / "installed").string()));
  EXPECT_EQ(fs::current_path(), root / "installed");
  EXPECT_EQ(SaveFolder(), (root / "xdg" / "quillorb" / "save").string());
  EXPECT_TRUE(fs::is_directory(root / "xdg" / "quillorb" / "save"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DataFolderTest, WithoutDataAnywhereItSaysWhereItLookedAndFails) {
  MakeRes(root, "font");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(EnterDataFolder((root / "installed").string()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("res/ is missing"), std::string::npos) << err;
  EXPECT_NE(err.find((root / "installed").string()), std::string::npos) << err;
  ASSERT_EQ(boxes.size(), 1u);
  // A search with rfind from position 0 matches only at the start, so this compares the caption,
  // the separator added by the sink and the opening of the text.
  EXPECT_EQ(boxes[0].rfind("Error!!|Quillorb cannot find its data folder res/.", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find((root / "res").string()), std::string::npos) << boxes[0];
  // A failed search must leave the working directory where it was.
  EXPECT_EQ(fs::current_path(), root);
}

}  // namespace
