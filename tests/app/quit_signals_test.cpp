// A signal that a terminal or a session sends to end a process ends the game
// as Escape does: the loop ends at the pass that sees it and the shutdown
// saves the level. SIGPIPE and SIGXFSZ are ignored. Each case runs in its own
// process (signals are the process's), under a watchdog.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/application.h"
#include "shared/game_state.h"
#include "kit/platform/input.h"
#include "kit/platform/quit_requests.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SignalCase {
  int signal;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class QuitSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    fs::create_directory_symlink(fs::path(QUILLORB_SOURCE_DIR) / "res", "res");
    fs::create_directory("save");
    std::ofstream("save/level.dat") << "3\nfrom an earlier run\n";
    ASSERT_EQ(StartKitAndDevices(), 0);
    GameState.frameCount = 0;
    InitGame();
  }
  TempWorkDir scratch;
};

TEST_P(QuitSignalTest, EndsTheLoopAndTheShutdownSavesTheLevel) {
  const Watchdog watchdog(60, GetParam().name);
  LoopOptions loop;
  loop.pace = false;
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(MainLoopPass(loop));
  GameState.level = 7;  // as after a boss beaten
  std::raise(GetParam().signal);
  EXPECT_FALSE(MainLoopPass(loop)) << "the pass that sees the signal ends the loop";
  EXPECT_EQ(kit::QuitSignal(), GetParam().signal);
  ShutdownGame();
  EXPECT_EQ(ReadBytes("save/level.dat"), "7\n");
}

INSTANTIATE_TEST_SUITE_P(TerminalAndSession, QuitSignalTest,
                         ::testing::Values(SignalCase{SIGHUP, "SIGHUP"}, SignalCase{SIGQUIT, "SIGQUIT"},
                                           SignalCase{SIGUSR1, "SIGUSR1"}, SignalCase{SIGUSR2, "SIGUSR2"},
                                           SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuitSignalTest, APipeOrAFileSizeSignalIsIgnoredAndTheGameRunsOn) {
  const Watchdog watchdog(60, "SIGPIPE and SIGXFSZ");
  LoopOptions loop;
  loop.pace = false;
  std::raise(SIGPIPE);
  std::raise(SIGXFSZ);
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(MainLoopPass(loop));
  EXPECT_FALSE(kit::QuitRequested());
  ShutdownGame();
  EXPECT_EQ(ReadBytes("save/level.dat"), "3\n");
}

}  // namespace
