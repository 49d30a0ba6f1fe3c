/*
 * Runs the real game loop to check that pausing freezes the stage, its picture and its music, and
 * that play resumes without a jump. Each test starts on the title, enters the stage through
 * StartStage and then drives MainLoopPass through Hold, which presses keys for a number of passes.
 * The clock belongs to the fixture and moves only when the game sleeps, so timing is exact, and a
 * hook run before each present keeps the latest picture for comparison.
 */
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "shared/game_state.h"
#include "app/pause.h"
#include "app/save_file.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/sound/midi.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "sim/digest.h"

namespace {

// The whole game, started as the game starts it, with the repository's res/,
// run pass by pass with keys held as a player holds them.
class PauseTest : public ::testing::Test {
 protected:
  // The order matters: the working directory is set before start-up, because the game looks for
  // res/ there, and saving is turned off so that a run leaves no level behind. The random seed is
  // fixed before InitGame to make runs repeatable.
  void SetUp() override {
    std::filesystem::current_path(QUILLORB_SOURCE_DIR);
    SetSavingEnabled(false);
    kit::SeedRandom(3);
    kit::DriveClock([this] { return now; }, [this] { ++now; });
    ASSERT_EQ(StartKitAndDevices(), 0);
    kit::ForceWindowActive(1);
    InitGame();
    // Without pacing, passes run back to back; the pacing test turns it on again.
    options.pace = false;
    options.beforePresent = [this] {
      picture = kit::ReadPixels(0, 0, 0, GameState.screenWidth, GameState.screenHeight);
    };
  }
  void TearDown() override {
    kit::ClearInjectedKeys();
    kit::ForceWindowActive(-1);
    ShutdownGame();
    // The clock functions capture this, so they are removed before the fixture goes away, but only
    // after the shutdown has finished with them.
    kit::DriveClock(nullptr, nullptr);
  }
  // Holds the keys for that many passes, then lets go; false once the loop ended.
  bool Hold(std::initializer_list<int> keys, int passes) {
    bool running = true;
    // Keys go down once and stay down for all the passes, which the game sees as one long press.
    for (int k : keys) kit::InjectKey(k, true);
    for (int i = 0; i < passes && running; ++i) running = MainLoopPass(options);
    kit::ClearInjectedKeys();
    return running;
  }
  // Three passes with Z leave the title, then the given number run with nothing held. Asserts
  // inside a helper return only from the helper, not from the test that called it.
  void StartStage(int frames = 10) {
    ASSERT_TRUE(Hold({kit::kKeyZ}, 3));
    ASSERT_TRUE(Hold({}, frames));
    ASSERT_EQ(GameState.scene, Scene::Stage);
  }
  int now = 1000;
  LoopOptions options;
  std::vector<unsigned> picture;
};

// All three colour channels must exceed 220; alpha is ignored.
bool Bright(unsigned argb) {
  return ((argb >> 16) & 0xFF) > 220 && ((argb >> 8) & 0xFF) > 220 && (argb & 0xFF) > 220;
}

TEST_F(PauseTest, PFreezesTheStageUnderItsLabelAndPAgainGoesOnWhereItStopped) {
  StartStage(60);
  const int timer = GameState.stageTimer;
  const int songStarts = kit::MidiStartCountForTesting();
  ASSERT_GT(songStarts, 0) << "the stage music plays from frame 30";

  ASSERT_TRUE(Hold({kit::kKeyP}, 1));  // this pass still runs; its picture is kept
  EXPECT_EQ(GameState.stageTimer, timer + 1);
  ASSERT_TRUE(IsPaused());
  const std::vector<unsigned> kept = picture;
  const std::string digest = GameDigest(0);
  const int frameCount = GameState.frameCount;

  // Hold released P after the last pass and presses it again before the next one. No pass runs in
  // between, so the game sees one unbroken hold.
  ASSERT_TRUE(Hold({kit::kKeyP}, 5));  // still held: no second press
  ASSERT_TRUE(Hold({kit::kKeyZ, kit::kKeyRight}, 20));
  EXPECT_TRUE(IsPaused());
  EXPECT_EQ(GameDigest(0), digest) << "nothing moves, fires or spawns while paused";
  EXPECT_EQ(GameState.stageTimer, timer + 1);
  EXPECT_EQ(GameState.frameCount, frameCount) << "the background stands still";
  EXPECT_TRUE(kit::IsMidiPaused());

  // The kept picture, unchanged but for the band across the middle that holds
  // the label in bright letters.
  const int w = GameState.screenWidth, h = GameState.screenHeight;
  ASSERT_EQ(picture.size(), kept.size());
  int changedOutsideBand = 0, brightInBand = 0, brightBefore = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      // The band is 80 rows high around the middle; within it, only the central 200 columns are
      // searched for letters.
      const bool inBand = y >= h / 2 - 40 && y < h / 2 + 40;
      if (!inBand && (picture[i] & 0xFFFFFF) != (kept[i] & 0xFFFFFF)) ++changedOutsideBand;
      if (inBand && x >= w / 2 - 100 && x < w / 2 + 100) {
        brightInBand += Bright(picture[i]);
        brightBefore += Bright(kept[i]);
      }
    }
  }
  EXPECT_EQ(changedOutsideBand, 0);
  // Bright pixels of the kept picture are counted first, so a light background cannot pass for the
  // label.
  EXPECT_GT(brightInBand, brightBefore + 300) << "the label's letters";

  ASSERT_TRUE(Hold({kit::kKeyPause}, 1));  // the Pause key works as P does
  EXPECT_FALSE(IsPaused());
  EXPECT_EQ(GameState.stageTimer, timer + 2) << "the pass that ends the pause runs the stage";
  EXPECT_EQ(GameState.frameCount, frameCount + 1);
  EXPECT_FALSE(kit::IsMidiPaused());
  EXPECT_EQ(kit::MidiStartCountForTesting(), songStarts) << "the music went on, not restarted";
}

TEST_F(PauseTest, OnTheTitlePauseAndFullscreenKeysNeitherPauseNorStartTheStage) {
  const std::vector<std::vector<int>> programKeys{
      {kit::kKeyP}, {kit::kKeyPause}, {kit::kKeyF11}, {kit::kKeyLeftAlt, kit::kKeyReturn},
      {kit::kKeyRightAlt, kit::kKeyZ}};
  for (const auto& keys : programKeys) {
    for (int k : keys) kit::InjectKey(k, true);
    ASSERT_TRUE(MainLoopPass(options));
    // A second pass catches an effect that would only show one pass after the press.
    ASSERT_TRUE(MainLoopPass(options));
    kit::ClearInjectedKeys();
    EXPECT_EQ(GameState.scene, Scene::Title) << keys.front();
    EXPECT_FALSE(IsPaused());
  }
  ASSERT_TRUE(Hold({kit::kKeyReturn}, 1));
  EXPECT_EQ(GameState.scene, Scene::Stage) << "any other key still starts the stage";
}

TEST_F(PauseTest, EscapeStillQuitsWhilePaused) {
  StartStage();
  ASSERT_TRUE(Hold({kit::kKeyP}, 1));
  ASSERT_TRUE(Hold({}, 5));
  ASSERT_TRUE(IsPaused());
  // Hold returns false when the loop has ended, here on the very pass that sees Escape.
  EXPECT_FALSE(Hold({kit::kKeyEscape}, 1));
}

TEST_F(PauseTest, PacingCarriesOnThroughThePauseSoGoingOnNeedsNoCatchingUp) {
  options.pace = true;
  StartStage();
  ASSERT_TRUE(Hold({kit::kKeyP}, 1));
  const int before = now;
  ASSERT_TRUE(Hold({}, 60));  // a second paused, paced as ever
  // Sixty passes at 60 a second take 1000 ms; 10 ms either way allows for where the pause falls in
  // the pacing cycle.
  EXPECT_GE(now - before, 990);
  EXPECT_LE(now - before, 1010);
  ASSERT_TRUE(Hold({kit::kKeyP}, 1));
  for (int i = 0; i < 5; ++i) {
    const int start = now;
    ASSERT_TRUE(Hold({}, 1));
    EXPECT_EQ(GameState.frameSkip, 0);
    // A frame lasts 16.67 ms and deadlines are whole milliseconds, so a wait is 16 or 17. A burst
    // of catching up would show as a shorter one.
    EXPECT_GE(now - start, 16) << "a resumed pass waits for its deadline as ever";
  }
}

}  // namespace
