/*
 * Checks that the level survives in save/level.dat whatever state the disk, the folder or another
 * copy of the game is in. SaveFileTest gives each test a fresh GameState and a save folder;
 * SaveLevel and LoadLevel then work on the global level, and the tests read the file back on their
 * own. Anything that could harm the test process, such as resource limits, runs in a forked child
 * that reports through its exit status. The rule behind most cases is that a save either replaces
 * the file whole or leaves the old one, with no temporary file behind.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <chrono>
#include <csignal>
#include <algorithm>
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

// A file that cannot be opened gives no bytes, so a missing save shows up as a failed comparison.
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
  // The child works on a copy of the memory, so its changes to GameState never reach the parent.
  // It leaves through _exit, which skips the exit handlers and buffered output inherited from the
  // test program.
  const pid_t child = fork();
  if (child == 0) {
    steps();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A negative result cannot be mistaken for an exit status: a child ended by signal 9 gives -9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void LimitInChild(int resource, rlim_t value) {
  // Soft and hard limit are set alike. Status 90 tells a failed preparation apart from a failed
  // save.
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(90);
}

TEST(ParseIntTest, ReadsTheLeadingIntegerLikeFormattedInput) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  // Leading blanks and one sign are accepted and trailing text is ignored, but a number outside
  // the range of int is refused rather than clamped. The smallest int is written as a subtraction
  // because 2147483648 by itself does not fit an int.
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
  // The second line is never a fallback: with abc first, the 7 below it is not used. The PNG case
  // passes its length of 7, since the zero byte inside would otherwise cut the string short.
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
  // Cleared first, so the -1 can only have come from the file.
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
    // This save sets the known good content of 2. It has to come before the folder is made
    // read-only.
    GameState.level = 2;
    SaveLevel();
    if (readOnly) chmod("save", 0555);
    const int status = RunInChild([&] {
      // The limit is applied after the fork and so binds only the child. A limit of 3 descriptors
      // leaves no number free, as 0 to 2 are the standard streams.
      c.limit();
      GameState.level = 9;
      SaveLevel();
      // The second save shows that one failure does not upset the next attempt; the level must
      // still be 9 after both.
      SaveLevel();
      _exit(GameState.level == 9 ? 0 : 1);
    });
    // Write permission comes back before the checks, so that the next case and the clean-up can
    // change the folder again.
    chmod("save", 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile("save/level.dat"), "2\n");
    EXPECT_EQ(Names("save"), std::set<std::string>{"level.dat"});
  }
}

TEST_F(SaveFileTest, TemporariesLeftByASaveThatWasKilledGoAtTheNextSave) {
  // Only the save's own temporary names: its name, a dot, six letters or digits;
  // and only those untouched for a minute: a fresh one is another running
  // copy's, being written.
  for (const char* name : {"level.dat.a1B2c3", "level.dat.XXXXXX", "level.dat.keep", "level.dat.abcdefg",
                           "level.dat.ab-cde", "other.dat.a1B2c3"}) {
    WriteFile(fs::path("save") / name, "5\n");
    // Two minutes is past the one-minute limit, so for these files only the name decides. Two of
    // them go; the others stay because of four characters, seven characters, a hyphen or a
    // different file name.
    fs::last_write_time(fs::path("save") / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  }
  WriteFile("save/level.dat.Fresh1", "5\n");
  WriteFile("save/level.dat.Young2", "5\n");
  fs::last_write_time("save/level.dat.Young2", fs::file_time_type::clock::now() - std::chrono::seconds(30));
  // The ending has six letters and so fits the pattern, but this is a folder and must stay.
  fs::create_directory("save/level.dat.folder");
  GameState.level = 2;
  EXPECT_TRUE(SaveLevel());
  EXPECT_EQ(ReadFile("save/level.dat"), "2\n");
  EXPECT_EQ(Names("save"), (std::set<std::string>{"level.dat", "level.dat.keep", "level.dat.abcdefg",
                                                  "level.dat.ab-cde", "other.dat.a1B2c3",
                                                  "level.dat.folder", "level.dat.Fresh1",
                                                  "level.dat.Young2"}));
}

TEST_F(SaveFileTest, AnExistingSaveKeepsItsPermissionsAndANewOneFollowsTheMask) {
  struct Case {
    mode_t existing;  // 0: no file before the save
    mode_t mask;
    mode_t after;
  };
  // A new file gets 0666 less the mask, so mask 027 gives 0640. An existing mode is kept even
  // where the mask would narrow it, as with 0755 under 077, and a save marked read-only is still
  // replaced.
  const Case cases[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0444, 022, 0444}, {0755, 077, 0755},
      {0, 022, 0644},    {0, 027, 0640},    {0, 077, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "existing " << c.existing << " mask " << c.mask);
    fs::remove("save/level.dat");
    if (c.existing != 0) {
      WriteFile("save/level.dat", "1\n");
      // The mode is set after writing, because the mode of a newly created file depends on the
      // current mask.
      ASSERT_EQ(chmod("save/level.dat", c.existing), 0);
    }
    const mode_t mask = umask(c.mask);
    GameState.level = 7;
    const bool saved = SaveLevel();
    // The mask belongs to the whole process, so it is put back before any check can end the test.
    umask(mask);
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile("save/level.dat"), "7\n");
    struct stat info {};
    ASSERT_EQ(stat("save/level.dat", &info), 0);
    // This drops the file type bits and keeps only the permissions.
    EXPECT_EQ(info.st_mode & 07777, c.after);
  }
}

// What a child wrote to the pipe until it closed it.
std::string Drain(int fd) {
  std::string said;
  char buffer[256];
  // The read returns 0 only when every write end of the pipe is closed, so this lasts until the
  // child has exited.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return said;
}

TEST_F(SaveFileTest, TwoCopiesSavingAtOnceBothLandOrOneSaysItDidNot) {
  // Two copies of the game ending a few milliseconds apart, each saving its
  // own level into the one folder: a save either lands or says so in one line
  // and reports the failure, and the file always holds a level that landed.
  int failed = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // The ranges 100 to 149 and 200 to 249 never meet, so the file's content tells which copy
    // wrote it.
    const int levels[2] = {100 + round, 200 + round};
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t copies[2];
    int said[2];
    for (int k = 0; k < 2; ++k) {
      int err[2];
      ASSERT_EQ(pipe(err), 0);
      copies[k] = fork();
      if (copies[k] == 0) {
        // Each child must close its own write end of the starting pipe, or its read below would
        // never see the end.
        close(go[1]);
        close(err[0]);
        dup2(err[1], STDERR_FILENO);
        char start = 0;
        if (read(go[0], &start, 1) < 0) _exit(90);  // both go at the writer's end
        // The second copy starts 0 to 4 ms late, changing by round, so that the two saves overlap
        // in different ways.
        if (k == 1) usleep(static_cast<useconds_t>(round % 5) * 1000);
        GameState.level = levels[k];
        const bool saved = SaveLevel();
        // Status 3 is a failure that LastSaveFailed confirms; 91 is one it does not know of, which
        // the check below rejects.
        _exit(saved ? 0 : (LastSaveFailed() ? 3 : 91));
      }
      // If the parent kept this end open, Drain would wait forever.
      close(err[1]);
      said[k] = err[0];
    }
    close(go[0]);
    // Closing the last write end is the starting signal, so it must wait until both copies have
    // been forked.
    close(go[1]);
    std::set<std::string> landed;
    for (int k = 0; k < 2; ++k) {
      const std::string words = Drain(said[k]);
      int status = 0;
      waitpid(copies[k], &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) {
        EXPECT_EQ(words, "");
        landed.insert(std::to_string(levels[k]) + "\n");
      } else {
        ++failed;
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(words.rfind("quillorb: the level could not be saved in 'save/level.dat': ", 0), 0u) << words;
        EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 1) << words;
      }
    }
    ASSERT_FALSE(landed.empty());
    // Either level is right, depending on which copy finished last; a mixture or a level from an
    // earlier round is not.
    EXPECT_EQ(landed.count(ReadFile("save/level.dat")), 1u) << ReadFile("save/level.dat");
    EXPECT_EQ(Names("save"), std::set<std::string>{"level.dat"});
  }
  // Neither copy's clean-up touches the other's file while it is written, so
  // here, with room on the disk, every save lands.
  EXPECT_EQ(failed, 0);
}

TEST_F(SaveFileTest, ASaveLeavesTheSignalActionsAsTheyWere) {
  // SIGXFSZ is set aside once at start-up; a save changes nothing of the process.
  struct sigaction before {};
  // With a null new action, sigaction only reports the current one.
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
    // This removes links themselves and not what they point to, so /dev/zero is not touched.
    fs::remove_all("save");
    fs::create_directory("save");
    c.make();
    const std::set<std::string> before = Names("save");
    // Opening a pipe that has no writer can block, and /dev/zero never ends, so a wrong read would
    // hang instead of failing.
    const Watchdog watchdog(10, c.what);
    GameState.level = 0;
    LoadLevel();
    EXPECT_EQ(GameState.level, 0);
    GameState.level = 5;
    SaveLevel();
    // The status call follows links, so the two link cases report the type of what they point to.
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
         // A relative target counts from the folder of the link, not from the working directory:
         // this one leads to elsewhere/deeper/final.dat.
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
    // The new content must land in the target while the link itself stays; replacing the link with
    // a plain file would cut it off from its target.
    EXPECT_TRUE(fs::is_symlink("save/level.dat"));
    EXPECT_EQ(ReadFile(c.target), "8\n");
    GameState.level = 0;
    LoadLevel();
    EXPECT_EQ(GameState.level, 8);
    EXPECT_EQ(Names("save"), std::set<std::string>{"level.dat"});
  }
  // The folders of the targets are checked too, since a temporary file could have been left there
  // instead of in save.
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
  // A different level from the 3 saved before, so the check below proves that this save landed
  // too.
  GameState.level = 4;
  SaveLevel();
  EXPECT_EQ(ReadFile("save/level.dat"), "4\n");
  EXPECT_FALSE(fs::is_symlink("save/level.dat"));
  // Had the save written through the link, this file would now hold the level.
  EXPECT_EQ(ReadFile("victim"), "precious\n");
}

}  // namespace
