#include <filesystem>
#include <fstream>
#include <string>

#include <csignal>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shared/game_state.h"
#include "app/save_file.h"
#include "kit/platform/quit_requests.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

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

// The names in a folder, so a test can see that no temporary file was left behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Runs the steps in a child process (limits set there stay there) and gives
// its exit status, or -signal when a signal ended it.
int RunInChild(const std::function<void()>& steps) {
  const pid_t child = fork();
  if (child == 0) {
    steps();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void LimitInChild(int resource, rlim_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(90);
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

TEST_F(SaveFileTest, AFailedWriteLeavesThePreviousFileIntactAndNoTemporaryBehind) {
  // Each failure in a child process, which must end normally: the game runs on.
  const struct {
    const char* what;
    std::function<void()> limit;
  } cases[] = {
      {"read-only folder", [] {}},
      // Writing past the limit raises SIGXFSZ, which would kill the game
      // had start-up not set it aside.
      {"file size limit",
       [] {
         kit::CatchQuitSignals();
         LimitInChild(RLIMIT_FSIZE, 0);
       }},
      {"no descriptors left", [] { LimitInChild(RLIMIT_NOFILE, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool readOnly = std::string(c.what) == "read-only folder";
    if (readOnly && geteuid() == 0) continue;  // root writes through permissions
    GameState.level = 2;
    SaveLevel();
    if (readOnly) chmod("save", 0555);
    const int status = RunInChild([&] {
      c.limit();
      GameState.level = 9;
      SaveLevel();
      SaveLevel();
      _exit(GameState.level == 9 ? 0 : 1);
    });
    chmod("save", 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile("save/level.dat"), "2\n");
    EXPECT_EQ(Names("save"), std::set<std::string>{"level.dat"});
  }
}

TEST_F(SaveFileTest, TemporariesLeftByASaveThatWasKilledGoAtTheNextSave) {
  // Only the save's own temporary names: its name, a dot, six letters or digits.
  for (const char* name : {"level.dat.a1B2c3", "level.dat.XXXXXX", "level.dat.keep", "level.dat.abcdefg",
                           "level.dat.ab-cde", "other.dat.a1B2c3"}) {
    WriteFile(fs::path("save") / name, "5\n");
  }
  fs::create_directory("save/level.dat.folder");
  GameState.level = 2;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "2\n");
  EXPECT_EQ(Names("save"), (std::set<std::string>{"level.dat", "level.dat.keep", "level.dat.abcdefg",
                                                  "level.dat.ab-cde", "other.dat.a1B2c3",
                                                  "level.dat.folder"}));
}

TEST_F(SaveFileTest, ASaveLeavesTheSignalActionsAsTheyWere) {
  // SIGXFSZ is set aside once at start-up; a save changes nothing of the process.
  struct sigaction before {};
  sigaction(SIGXFSZ, nullptr, &before);
  GameState.level = 1;
  SaveLevel();
  struct sigaction after {};
  sigaction(SIGXFSZ, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(SaveFileTest, ASpecialFileInPlaceOfTheSaveReadsAsLevelZeroAndIsLeftAlone) {
  const struct {
    const char* what;
    std::function<void()> make;
    fs::file_type type;
  } cases[] = {
      {"pipe", [] { ASSERT_EQ(mkfifo("save/level.dat", 0644), 0); }, fs::file_type::fifo},
      {"link to a pipe",
       [] {
         ASSERT_EQ(mkfifo("save/real", 0644), 0);
         fs::create_symlink("real", "save/level.dat");
       },
       fs::file_type::fifo},
      {"directory", [] { fs::create_directory("save/level.dat"); }, fs::file_type::directory},
      {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "save/level.dat"); },
       fs::file_type::character},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("save");
    fs::create_directory("save");
    c.make();
    const std::set<std::string> before = Names("save");
    const Watchdog watchdog(10, c.what);
    GameState.level = 0;
    LoadLevel();
    EXPECT_EQ(GameState.level, 0);
    GameState.level = 5;
    SaveLevel();
    EXPECT_EQ(fs::status("save/level.dat").type(), c.type) << "only a plain file is replaced";
    EXPECT_EQ(Names("save"), before);
  }
}

TEST_F(SaveFileTest, ALinkedSaveHasItsTargetReplacedAndStaysALink) {
  fs::create_directories("elsewhere/deeper");
  const struct {
    const char* what;
    std::function<void()> link;
    const char* target;
  } cases[] = {
      {"relative link", [] { fs::create_symlink("../elsewhere/level.dat", "save/level.dat"); },
       "elsewhere/level.dat"},
      {"link to a link",
       [] {
         fs::create_symlink("deeper/final.dat", "elsewhere/hop");
         fs::create_symlink(fs::absolute("elsewhere/hop"), "save/level.dat");
       },
       "elsewhere/deeper/final.dat"},
      {"link to a file not made yet",
       [] { fs::create_symlink("../elsewhere/new.dat", "save/level.dat"); },
       "elsewhere/new.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("save/level.dat");
    c.link();
    GameState.level = 8;
    SaveLevel();
    EXPECT_TRUE(fs::is_symlink("save/level.dat"));
    EXPECT_EQ(ReadFile(c.target), "8\n");
    GameState.level = 0;
    LoadLevel();
    EXPECT_EQ(GameState.level, 8);
    EXPECT_EQ(Names("save"), std::set<std::string>{"level.dat"});
  }
  EXPECT_EQ(Names("elsewhere"),
            (std::set<std::string>{"deeper", "hop", "level.dat", "new.dat"}));
  EXPECT_EQ(Names("elsewhere/deeper"), std::set<std::string>{"final.dat"});
}

TEST_F(SaveFileTest, LeftoversOfAnEarlierSaveNeitherBlockNorRedirectIt) {
  // A folder where an older game kept its temporary file.
  fs::create_directory("save/level.dat.tmp");
  GameState.level = 3;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "3\n");
  // A link there must not lead the write into another file.
  fs::remove("save/level.dat.tmp");
  WriteFile("victim", "precious\n");
  fs::create_symlink("../victim", "save/level.dat.tmp");
  GameState.level = 4;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "4\n");
  EXPECT_FALSE(fs::is_symlink("save/level.dat"));
  EXPECT_EQ(ReadFile("victim"), "precious\n");
}

}  // namespace
