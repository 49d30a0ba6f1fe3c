#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/replay_recording.h"
#include "app/save_file.h"
#include "kit/platform/input.h"
#include "kit/platform/resets.h"
#include "kit/platform/sim_hooks.h"
#include "replay/feed.h"
#include "replay/replay_file.h"
#include "replay/state_digest.h"
#include "shared/game_state.h"

namespace {

namespace fs = std::filesystem;

// The keys held in pass i of the recorded run: the stage started, then
// flying and firing, a pause of the player's own, a power volley.
void HoldKeysOfPass(int i) {
  kit::ClearInjectedKeys();
  if (i < 4) kit::InjectKey(kit::kKeyZ, true);
  if (i >= 20) kit::InjectKey(kit::kKeyZ, true);
  if (i >= 40 && i < 200) kit::InjectKey(i % 50 < 25 ? kit::kKeyUp : kit::kKeyRight, true);
  if (i == 300 || i == 340) kit::InjectKey(kit::kKeyP, true);
  if (i >= 400 && i < 460) kit::InjectKey(kit::kKeyX, true);
}

// The game's own loop with its recording, as RunGame runs it, over 700
// passes; then the recorded run played again as the simulator and the page
// play one: the same state at every checkpoint and at the end.
TEST(RecordingTest, ARecordedRunPlaysAgainToTheSameState) {
  fs::current_path(QUILLORB_SOURCE_DIR);
  const fs::path folder = fs::temp_directory_path() / ("quillorb-replays-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  SetSavingEnabled(false);
  UseReplaysFolder(folder.string());
  long now = 0;
  replay::DriveClockByPasses(now);
  ASSERT_EQ(StartKitAndDevices(), 0);
  kit::ForceWindowActive(1);
  StartRecording();
  InitGame();
  RecordStartLevel();
  LoopOptions loop;
  loop.pace = false;
  for (int i = 0; i < 700; ++i, ++now) {
    HoldKeysOfPass(i);
    RecordPassInput();
    ASSERT_TRUE(MainLoopPass(loop));
    RecordPassDone();
  }
  FinishRecording();
  const std::string recorded = GameDigest(700);
  const std::string file = LastReplay();
  ShutdownGame();
  kit::ResetProgramState();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(fs::path(file).parent_path(), folder);

  replay::Run run;
  std::string error;
  ASSERT_TRUE(replay::LoadRun(file, 0, run, error)) << error;
  EXPECT_EQ(run.Frames(), 700u);
  ASSERT_EQ(run.checkpoints.size(), 2u);
  EXPECT_EQ(run.checkpoints[0].frame, 600u);
  EXPECT_EQ(run.checkpoints[1].frame, 700u);
  EXPECT_TRUE(replay::Strangeness(run).empty()) << replay::Strangeness(run);

  long passes = 0;
  replay::DriveClockByPasses(passes);
  ASSERT_EQ(StartKitAndDevices(), 0);
  replay::BeginRun(run);
  InitGame();
  replay::Cursor cursor(run);
  replay::Checker checker(run);
  while (passes < 700) {
    replay::Inject(cursor.Next());
    ASSERT_TRUE(MainLoopPass(loop));
    ++passes;
    if (checker.Due(static_cast<std::uint32_t>(passes)))
      checker.Check(static_cast<std::uint32_t>(passes), GameDigest(static_cast<int>(passes)));
  }
  EXPECT_EQ(GameDigest(700), recorded);
  EXPECT_EQ(checker.checked, 2);
  EXPECT_EQ(checker.differing, 0);
  ShutdownGame();
  replay::EndRun();
  fs::remove_all(folder);
}

}  // namespace
