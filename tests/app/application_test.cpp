/*
 * Drives the main loop one pass at a time on a hand-moved clock, then starts the program under
 * different environment variables. The loop tests read the pass's return value together with the
 * frame count, the clock and the pacing state, which shows how far a pass got before it ended. The
 * start-up tests use no fixture: each sets the environment first, then starts the kit or the whole
 * game itself. Environment variables belong to the process, so a value set in one test lasts until
 * another call changes it.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/application.h"
#include "app/frame_pacing.h"
#include "shared/game_state.h"
#include "kit/platform/resets.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "kit/platform/input.h"
#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"
#include "support/watchdog.h"

namespace {

class MainLoopTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Time moves only when the code under test sleeps, 1 ms per call, so waits are exact and take
    // no real time.
    kit::DriveClock([this] { return now; }, [this] {
      ++now;
      ++sleeps;
    });
  }
  void TearDown() override {
    // Both clock callbacks hold this fixture's pointer, so they must go before the fixture does.
    kit::DriveClock(nullptr, nullptr);
    kit::ClearInjectedKeys();
    KitTest::TearDown();
  }
  int now = 100;
  int sleeps = 0;
};

TEST_F(MainLoopTest, PassesAdvanceTheFrameCountAndArePaced) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(MainLoopPass());
  EXPECT_EQ(GameState.frameCount, 3);
  EXPECT_EQ(now, 100 + 34);  // the first pass anchors, the next two wait 17 and 34 ms
}

TEST_F(MainLoopTest, EscapeEndsTheLoopBeforePacingWithoutAdvancingTheFrameCount) {
  ASSERT_TRUE(MainLoopPass());
  const int sleepsBefore = sleeps;
  // A copy, so the next pass cannot change the value compared below.
  const FramePacingState pacingBefore = FramePacing();
  kit::InjectKey(kit::kKeyEscape, true);
  EXPECT_FALSE(MainLoopPass());
  EXPECT_EQ(GameState.frameCount, 1);
  EXPECT_EQ(sleeps, sleepsBefore);
  EXPECT_EQ(FramePacing().cycleFrame, pacingBefore.cycleFrame);
}

TEST_F(MainLoopTest, EscapeHeldFromBeforeOnlyCountsOnItsFirstFrame) {
  kit::ForceWindowActive(0);
  kit::InjectKey(kit::kKeyEscape, true);
  ASSERT_TRUE(MainLoopPass());  // inactive: every count is 0
  // The key is still down, so this pass is the first that can count it, and a first count ends the
  // loop.
  kit::ForceWindowActive(1);
  EXPECT_FALSE(MainLoopPass());
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoopAfterPacing) {
  ASSERT_TRUE(MainLoopPass());
  kit::PostCloseRequestForTesting();
  EXPECT_FALSE(MainLoopPass());
  EXPECT_EQ(GameState.frameCount, 1);
  // The closing pass was paced, taking the cycle to 2, yet it left the frame count at 1.
  EXPECT_EQ(FramePacing().cycleFrame, 2);
}

TEST(StartUpTest, QuillorbLogOneKeepsTheLogOnWritingToStandardError) {
  struct Case {
    const char* value;  // nullptr: not set
    bool on;
  };
  for (const Case c : {Case{nullptr, false}, Case{"1", true}, Case{"0", false}, Case{"yes", false}}) {
    // A std::string must not be built from a null pointer, so the unset case gets its own label.
    const std::string label = c.value ? c.value : "(not set)";
    if (c.value) {
      setenv("QUILLORB_LOG", c.value, 1);
    } else {
      unsetenv("QUILLORB_LOG");
    }
    ASSERT_EQ(StartKitAndDevices(), 0) << label;
    EXPECT_EQ(kit::IsLogFileEnabled(), c.on) << label;
    kit::StopDecodingAheadForTesting();
    testing::internal::CaptureStderr();
    // The load fails with -1 in all four cases; only the line on standard error depends on the
    // variable.
    EXPECT_EQ(kit::LoadImageFile("no-such-picture.png"), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("kit: loading no-such-picture.png: ") != std::string::npos, c.on)
        << label << ": " << said;
    kit::ResetProgramState();
  }
}

TEST(StartUpTest, AKitThatCannotStartShowsTheBoxAndExitsWithMinusOne) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::vector<std::string> boxes;
  kit::SetErrorBoxSinkForTesting([&boxes](const std::string& caption, const std::string& text) {
    boxes.push_back(caption + "|" + text);
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  // Stops the test when no box was shown, as boxes[0] would then read past the end.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error!!|DXライブラリ の初期化に失敗しました！");
  // After the box, the cause in one line, in SDL's own words.
  EXPECT_NE(said.find("Quillorb could not start: starting SDL: "), std::string::npos) << said;
  EXPECT_NE(said.find("no-such-driver"), std::string::npos) << said;
}

TEST(StartUpTest, WithoutADisplayTheKitFailsUnlessTheHeadlessDriverIsAskedFor) {
  // Left to itself, SDL would open an invisible window and the game would run unseen.
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
  if (access("/dev/dri/card0", R_OK | W_OK) == 0) {
    GTEST_SKIP() << "this machine can show a window on its console without a display server";
  }
  std::vector<std::string> boxes;
  kit::SetErrorBoxSinkForTesting([&boxes](const std::string& caption, const std::string& text) {
    boxes.push_back(caption + "|" + text);
  });
  {
    // The inner block ends the watchdog once RunGame returns, so it covers that call alone.
    const Watchdog watchdog(20, "the game ran without a display");
    EXPECT_EQ(RunGame(), -1);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error!!|DXライブラリ の初期化に失敗しました！");
  // The sink refers to the local vector, so it is removed before the vector is destroyed.
  kit::SetErrorBoxSinkForTesting(nullptr);
}

}  // namespace
