/*
 * Checks how UpdateInput turns the raw keyboard and joypad into per-input counters of held passes,
 * and when the game switches over to the joypad. Most tests inject a device state, call
 * UpdateInput once for each simulated pass and read the global InputState; the last one goes
 * through SDL's event queue, where PumpEvents must run before a change can be seen. Keys and pads
 * follow different rules: a lost focus zeroes the keys, while a missing pad freezes its counters
 * at their last value.
 */
#include <gtest/gtest.h>

#include "app/input_state.h"
#include "kit/platform/input.h"
#include "kit/test_support.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace {

class InputTest : public KitTest {
 protected:
  // Injected devices and the forced read failure belong to the kit, not to the fixture, so they
  // would leak into the next test if left set.
  void TearDown() override {
    kit::ClearInjectedKeys();
    kit::ClearInjectedJoypad();
    kit::FailKeyboardReadsForTesting(false);
    KitTest::TearDown();
  }
};

TEST_F(InputTest, KeyCountsHeldFramesAndDropsToZeroOnRelease) {
  kit::InjectKey(kit::kKeyZ, true);
  // The counter equals the number of passes the key has been held, while keyState only says
  // whether it is down.
  for (int n = 1; n <= 5; ++n) {
    UpdateInput();
    EXPECT_EQ(InputState.keyCount[kit::kKeyZ], n);
    EXPECT_EQ(InputState.keyState[kit::kKeyZ], 1);
  }
  kit::InjectKey(kit::kKeyZ, false);
  UpdateInput();
  EXPECT_EQ(InputState.keyCount[kit::kKeyZ], 0);
}

TEST_F(InputTest, InactiveWindowZeroesKeysButPadsGoOnCounting) {
  kit::InjectKey(kit::kKeyEscape, true);
  kit::InjectJoypad(true, 1u << 6, 0, 0);
  UpdateInput();
  UpdateInput();
  // The third pass runs without focus: Escape drops from 2 to 0, while the pad button goes on from
  // 2 to 3.
  kit::ForceWindowActive(0);
  UpdateInput();
  EXPECT_EQ(InputState.keyCount[kit::kKeyEscape], 0);
  EXPECT_EQ(InputState.padCount[6], 3);
  // Escape held while the focus returns counts as a fresh press.
  kit::ForceWindowActive(1);
  UpdateInput();
  EXPECT_EQ(InputState.keyCount[kit::kKeyEscape], 1);
}

TEST_F(InputTest, FailedKeyboardReadLeavesEverythingAsItWas) {
  kit::InjectKey(kit::kKeyX, true);
  kit::InjectJoypad(true, 1u << 4, 0, 0);
  UpdateInput();
  kit::FailKeyboardReadsForTesting(true);
  // Both inputs are still held, so a normal pass would give 2. Staying at 1 shows that a failed
  // keyboard read also skips the pad counters.
  EXPECT_EQ(UpdateInput(), -1);
  EXPECT_EQ(InputState.keyCount[kit::kKeyX], 1);
  EXPECT_EQ(InputState.padCount[4], 1);
}

TEST_F(InputTest, StickAnglesCountForTheirSectorsWithBothBoundariesIncluded) {
  struct Case {
    int x, y;
    bool down, left, right, up;
  };
  // Angles are in hundredths of a degree, counter-clockwise from the right, and a positive y
  // points down, so (0, 1000) is 27000. The vector (60, 80) is exactly 100 long and still counts
  // as centred; (61, 80) is just over. A diagonal such as 4500 lies on the border of two sectors
  // and counts for both.
  const Case cases[] = {
      {60, 80, false, false, false, false},      // exactly on the dead zone's edge
      {61, 80, true, false, false, false},       // about 30700: down only
      {1000, -1000, false, false, true, true},   // 4500
      {-1000, 1000, true, true, false, false},   // 22500
      {1000, 1000, true, false, true, false},    // 31500
      {-1000, -1000, false, true, false, true},  // 13500
      {1000, 0, false, false, true, false},      // 0
      {0, 1000, true, false, false, false},      // 27000
  };
  for (const Case& c : cases) {
    InputState = InputStateData{};
    kit::InjectJoypad(true, 0, c.x, c.y);
    UpdateInput();
    // With no buttons in the mask, the counters 0 to 3 (down, left, right, up) can only come from
    // the stick.
    EXPECT_EQ(InputState.padCount[0] != 0, c.down) << c.x << "," << c.y;
    EXPECT_EQ(InputState.padCount[1] != 0, c.left) << c.x << "," << c.y;
    EXPECT_EQ(InputState.padCount[2] != 0, c.right) << c.x << "," << c.y;
    EXPECT_EQ(InputState.padCount[3] != 0, c.up) << c.x << "," << c.y;
  }
}

TEST_F(InputTest, OnlyWatchedPadInputsSwitchToTheJoypadAndNothingSwitchesBack) {
  struct Case {
    int bit;
    bool switches;
  };
  const Case cases[] = {{4, false}, {5, false}, {8, false}, {12, false}, {0, true},  {1, true},
                        {2, true},  {3, true},  {6, true},  {7, true},   {9, true}, {10, true},
                        {11, true}};
  for (const Case& c : cases) {
    // useJoypad stays set once it is on, so without this reset one switching bit would hide the
    // result of those after it.
    InputState = InputStateData{};
    kit::InjectJoypad(true, 1u << c.bit, 0, 0);
    UpdateInput();
    EXPECT_EQ(InputState.useJoypad, c.switches ? 1 : 0) << "bit " << c.bit;
    // The counter runs for the unwatched bits as well; only the switch is selective.
    EXPECT_EQ(InputState.padCount[c.bit], 1);
  }
  kit::InjectJoypad(true, 0, 0, 0);
  UpdateInput();
  EXPECT_EQ(InputState.useJoypad, 1);
}

TEST_F(InputTest, WithoutAPadTheJoypadCountersFreeze) {
  kit::InjectJoypad(true, 1u << 6, 0, 0);
  UpdateInput();
  UpdateInput();
  // No pad at all differs from a pad with nothing pressed: the count stays at 2 instead of falling
  // to 0.
  kit::InjectJoypad(false, 0, 0, 0);
  UpdateInput();
  EXPECT_EQ(InputState.padCount[6], 2);
  EXPECT_EQ(InputState.useJoypad, 1);
}

// On a slow frame a short tap's press and release both arrive in one event
// pump; the key still counts as held for the one pass after it.
TEST_F(InputTest, AKeyTappedBetweenTwoPassesIsHeldForOnePass) {
  for (int code : {kit::kKeyEscape, kit::kKeyP, kit::kKeyC, kit::kKeyZ}) {
    InputState = InputStateData{};
    // This first pump and pass bring the key to a released state, so that the tap counts from 0.
    kit::PumpEvents();
    UpdateInput();
    kit::TapKeyForTesting(code);
    kit::PumpEvents();
    UpdateInput();
    EXPECT_EQ(InputState.keyCount[code], 1) << "key " << code;
    EXPECT_EQ(InputState.keyState[code], 1) << "key " << code;
    EXPECT_TRUE(kit::AnyInput()) << "key " << code;
    kit::PumpEvents();
    UpdateInput();
    EXPECT_EQ(InputState.keyCount[code], 0) << "key " << code;
    EXPECT_EQ(InputState.keyState[code], 0) << "key " << code;
  }
}

TEST_F(InputTest, AnyInputIgnoresCapsLockKanaAndKanji) {
  EXPECT_FALSE(kit::AnyInput());
  for (int code : {kit::kKeyCapsLock, kit::kKeyKana, kit::kKeyKanji}) kit::InjectKey(code, true);
  EXPECT_FALSE(kit::AnyInput());
  // The three ignored keys are still down, so it is this key alone that changes the answer.
  kit::InjectKey(30, true);  // A
  EXPECT_TRUE(kit::AnyInput());
  kit::ClearInjectedKeys();
  kit::InjectJoypad(true, 1u << 4, 0, 0);
  EXPECT_TRUE(kit::AnyInput());
}

}  // namespace

namespace {

// A pad plugged in, pressed and pulled out while the game runs, through SDL's
// own joystick layer.
TEST_F(InputTest, APadPluggedInWhileRunningIsReadAndItsRemovalIsSafe) {
  ASSERT_TRUE(kit::AttachVirtualJoypadForTesting(12, 2, 2));
  kit::PumpEvents();
  ASSERT_EQ(kit::JoypadCount(), 1);

  kit::SetVirtualJoypadButtonForTesting(2, true);  // button 3: the shot
  kit::SetVirtualJoypadHatForTesting(0, 4);        // first hat down: the d-pad
  kit::SetVirtualJoypadHatForTesting(1, 2);        // second hat right
  kit::SetVirtualJoypadAxisForTesting(0, -32768);  // stick fully left
  kit::PumpEvents();
  // Bit 6 is the button, bit 0 the first hat's down and bit 1 the stick's left. The second hat's
  // right would be bit 2 and is missing from the mask, so UpdateInput has to read that hat
  // separately to count padCount[2] below.
  EXPECT_EQ(kit::JoypadMask(), (1u << 6) | (1u << 0) | (1u << 1));
  EXPECT_EQ(kit::JoypadHatAngle(1), 0);
  EXPECT_EQ(kit::JoypadHatAngle(0), 27000);
  int x = 0, y = 0;
  kit::JoypadStick(x, y);
  // The raw axis minimum of -32768 is scaled to -1000.
  EXPECT_EQ(x, -1000);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(kit::AnyInput());

  UpdateInput();
  EXPECT_EQ(InputState.padCount[6], 1);
  EXPECT_EQ(InputState.padCount[2], 1) << "the second hat pushed right steers right";
  EXPECT_EQ(InputState.padCount[3], 0);
  EXPECT_EQ(InputState.useJoypad, 1);

  kit::DetachVirtualJoypadForTesting();
  kit::PumpEvents();
  EXPECT_EQ(kit::JoypadCount(), 0);
  EXPECT_EQ(kit::JoypadMask(), 0u);
  UpdateInput();
  EXPECT_EQ(InputState.padCount[6], 1) << "counters freeze without a pad";
}

}  // namespace
