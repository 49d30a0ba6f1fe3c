/*
 * Checks the keys that belong to the program rather than to play: those that switch fullscreen,
 * and the set that must not count as a key press on the title. Frame plays one pass of input, and
 * a switch needs a fresh press, so the tests put an empty frame between presses. The fullscreen
 * state and the list of ignored keys are kept by the kit and outlast a single call.
 */
#include <initializer_list>

#include <gtest/gtest.h>

#include "app/input_state.h"
#include "app/program_keys.h"
#include "kit/platform/input.h"
#include "kit/kit.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"

namespace {

class ProgramKeysTest : public KitTest {
 protected:
  void TearDown() override {
    kit::ClearInjectedKeys();
    // The second test fills this list, and it would otherwise still apply to later tests.
    kit::IgnoreKeysInAnyInput({});
    KitTest::TearDown();
  }
  // One frame of input with these keys held, as the main loop reads it.
  void Frame(std::initializer_list<int> keys) {
    // Clearing and pressing again within one frame is not a release: UpdateInput runs only once,
    // afterwards. Two equal frames in a row are therefore one held key.
    kit::ClearInjectedKeys();
    for (int k : keys) kit::InjectKey(k, true);
    UpdateInput();
    UpdateFullscreenKeys();
  }
};

TEST_F(ProgramKeysTest, F11AndAltEnterSwitchFullscreenAndBackOnAFreshPressOnly) {
  ASSERT_FALSE(kit::IsFullscreen());
  ASSERT_TRUE(kit::IsMousePointerShown());
  Frame({kit::kKeyF11});
  EXPECT_TRUE(kit::IsFullscreen());
  EXPECT_FALSE(kit::IsMousePointerShown()) << "no pointer over a fullscreen picture";
  Frame({kit::kKeyF11});  // held: nothing more
  EXPECT_TRUE(kit::IsFullscreen());
  // This empty frame is the release that makes the next F11 a new press.
  Frame({});
  Frame({kit::kKeyF11});
  EXPECT_FALSE(kit::IsFullscreen());
  EXPECT_TRUE(kit::IsMousePointerShown());

  struct Case {
    std::initializer_list<int> keys;
    bool switches;
  };
  for (const Case& c : {Case{{kit::kKeyLeftAlt, kit::kKeyReturn}, true},
                        Case{{kit::kKeyRightAlt, kit::kKeyReturn}, true},
                        Case{{kit::kKeyLeftAlt, kit::kKeyPadEnter}, true},
                        Case{{kit::kKeyReturn}, false}, Case{{kit::kKeyLeftAlt}, false},
                        Case{{kit::kKeyLeftAlt, kit::kKeyZ}, false}}) {
    // Fullscreen is not reset between cases, so each one compares with the state before it: the
    // three that switch turn it on, off and on again.
    const bool before = kit::IsFullscreen();
    Frame({});
    Frame(c.keys);
    EXPECT_EQ(kit::IsFullscreen() != before, c.switches) << *c.keys.begin() << " " << c.keys.size();
  }
}

TEST_F(ProgramKeysTest, ProgramKeysAndAnythingHeldWithAltAreNoInputForTheTitle) {
  // AnyInput leaves nothing of this out by itself; it has to be given the list first.
  kit::IgnoreKeysInAnyInput(ProgramKeys());
  for (std::initializer_list<int> keys :
       {std::initializer_list<int>{kit::kKeyP}, {kit::kKeyPause}, {kit::kKeyF11},
        {kit::kKeyLeftAlt}, {kit::kKeyLeftAlt, kit::kKeyReturn}, {kit::kKeyRightAlt, kit::kKeyZ}}) {
    kit::ClearInjectedKeys();
    for (int k : keys) kit::InjectKey(k, true);
    EXPECT_FALSE(kit::AnyInput()) << *keys.begin();
  }
  kit::ClearInjectedKeys();
  kit::InjectKey(kit::kKeyReturn, true);
  EXPECT_TRUE(kit::AnyInput());
  // Emptying the list makes P count again, so the exclusion comes from the list and is not built
  // in.
  kit::IgnoreKeysInAnyInput({});
  kit::ClearInjectedKeys();
  kit::InjectKey(kit::kKeyP, true);
  EXPECT_TRUE(kit::AnyInput()) << "only the keys named are left out";
}

}  // namespace
