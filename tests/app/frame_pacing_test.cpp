#include <vector>

#include <gtest/gtest.h>

#include "app/frame_pacing.h"
#include "shared/game_state.h"
#include "kit/platform/clock.h"
#include "kit/test_support.h"

namespace {

// A clock that only moves when the game sleeps or a test says work took time.
struct FakeClock {
  int now = 5000;
  int sleeps = 0;
  void Install() {
    kit::DriveClock([this] { return now; }, [this] {
      ++now;
      ++sleeps;
    });
  }
};

class FramePacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Install();
    FramePacing() = FramePacingState{};
    GameState.frameSkip = 0;
  }
  void TearDown() override { kit::DriveClock(nullptr, nullptr); }
  FakeClock clock;
};

TEST_F(FramePacingTest, FirstCallNeitherSleepsNorSkipsAndAnchorsTheCycle) {
  GameState.frameSkip = 3;
  WaitForNextFrame();
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_EQ(GameState.frameSkip, 0);
  EXPECT_EQ(FramePacing().cycleStart, 5000);
  EXPECT_EQ(FramePacing().cycleFrame, 1);
}

TEST_F(FramePacingTest, PassesEndAtTheRoundedUpSixtiethsAndTheCycleClosesAtOneSecond) {
  WaitForNextFrame();  // anchors at 5000
  std::vector<int> ends;
  for (int i = 1; i <= 60; ++i) {
    WaitForNextFrame();
    ends.push_back(clock.now - 5000);
  }
  const std::vector<int> firstDeadlines{17, 34, 50, 67, 84, 100};
  EXPECT_EQ(std::vector<int>(ends.begin(), ends.begin() + 6), firstDeadlines);
  EXPECT_EQ(ends[58], 984);
  EXPECT_EQ(ends[59], 1000);
  EXPECT_EQ(GameState.frameSkip, 0);
  // The closing frame re-anchors the next cycle where its wait ended.
  EXPECT_EQ(FramePacing().cycleStart, 6000);
  WaitForNextFrame();
  EXPECT_EQ(clock.now - 6000, 17);
}

TEST_F(FramePacingTest, LatenessCountsFromTwoMillisecondsAndWrapsAfterSix) {
  WaitForNextFrame();  // anchor at 5000; next deadline 5017
  struct Case {
    int endOfWork;  // clock reading when the pass reaches the wait, relative to the anchor
    int expectedSkip;
  };
  // Deadlines 17, 34, 50, 67, 84, 100, 117, 134, 150, 167.
  const Case cases[] = {
      {18, 0},   // W = -1: not late
      {36, 1},   // W = -2: late
      {60, 2}, {80, 3}, {100, 4}, {120, 5}, {140, 6},
      {160, 0},  // the seventh late pass draws again
      {160, 1},  // 150 deadline: late by 10
      {160, 0},  // on time (167): waits and resets
  };
  int frame = 1;
  for (const Case& c : cases) {
    clock.now = 5000 + c.endOfWork;
    const int sleepsBefore = clock.sleeps;
    WaitForNextFrame();
    EXPECT_EQ(GameState.frameSkip, c.expectedSkip) << "frame " << frame;
    if (c.expectedSkip != 0 || c.endOfWork == 18) {
      EXPECT_EQ(clock.sleeps, sleepsBefore) << "a late pass never waits, frame " << frame;
    }
    ++frame;
  }
  EXPECT_EQ(clock.now, 5167);
}

}  // namespace
