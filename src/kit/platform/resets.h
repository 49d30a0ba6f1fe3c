#pragma once
// Puts program-wide state back as the process found it, so that one process
// can run many independent sessions (the test suite does). Each piece of state
// registers its own reset beside it, with a ResetWith in its .cpp; no list of
// them is kept by hand, so a new piece cannot be left out.
//
//   namespace { int hits = 0; const kit::ResetWith hitsReset{kit::ResetStep::kState, [] { hits = 0; }}; }

namespace kit {

// The steps of a reset, run in this order. Within one step the order is not
// fixed (it follows the start-up of the program's files): a reset that needs
// another done first belongs in a later step.
enum class ResetStep {
  kReferences,  // what refers into the state below by handle
  kOwners,      // owners of objects whose destructors may still reach the state below
  kState,       // the rest of the program's own state
  kDevices,     // what holds a device, let go while SDL still runs
  kShutdown,    // the kit's shutdown
  kSettings,    // the kit's settings, clock, random streams and hooks: their start values
};

// Registers reset for step while the program starts; made as a static object.
class ResetWith {
 public:
  ResetWith(ResetStep step, void (*reset)());
};

// Runs every registered reset, step by step. The game itself never needs it.
void ResetProgramState();

}  // namespace kit
