// Program-wide state registers its own reset beside it: a new piece is put
// back without being added to any list, and the steps run in their order
// whatever the order the pieces registered in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/platform/resets.h"

namespace {

int newState = 0;
const kit::ResetWith newStateReset{kit::ResetStep::kState, [] { newState = 0; }};

// Registered against the order of their steps, on purpose.
std::vector<std::string> stepsRun;
const kit::ResetWith settingsStep{kit::ResetStep::kSettings, [] { stepsRun.push_back("settings"); }};
const kit::ResetWith devicesStep{kit::ResetStep::kDevices, [] { stepsRun.push_back("devices"); }};
const kit::ResetWith stateStep{kit::ResetStep::kState, [] { stepsRun.push_back("state"); }};
const kit::ResetWith shutdownStep{kit::ResetStep::kShutdown, [] { stepsRun.push_back("shutdown"); }};
const kit::ResetWith ownersStep{kit::ResetStep::kOwners, [] { stepsRun.push_back("owners"); }};
const kit::ResetWith referencesStep{kit::ResetStep::kReferences, [] { stepsRun.push_back("references"); }};

TEST(Resets, ANewPieceOfStateIsPutBackWithoutBeingListed) {
  newState = 5;
  kit::ResetProgramState();
  EXPECT_EQ(newState, 0);
}

TEST(Resets, StepsRunInTheirOrderWhateverTheOrderOfRegistration) {
  stepsRun.clear();
  kit::ResetProgramState();
  EXPECT_EQ(stepsRun, (std::vector<std::string>{"references", "owners", "state", "devices", "shutdown", "settings"}));
}

}  // namespace
