#include "kit/platform/resets.h"

#include <utility>
#include <vector>

namespace kit {
namespace {

// Made on first use: the registrations run as the program's files start, in
// an order nobody fixes, and may come before this file's own statics.
std::vector<std::pair<ResetStep, void (*)()>>& Registered() {
  static std::vector<std::pair<ResetStep, void (*)()>> resets;
  return resets;
}

}  // namespace

ResetWith::ResetWith(ResetStep step, void (*reset)()) { Registered().emplace_back(step, reset); }

void ResetProgramState() {
  for (const ResetStep step : {ResetStep::kReferences, ResetStep::kOwners, ResetStep::kState,
                               ResetStep::kDevices, ResetStep::kShutdown, ResetStep::kSettings}) {
    for (const auto& [when, reset] : Registered()) {
      if (when == step) reset();
    }
  }
}

}  // namespace kit
