#include "object/controls.h"

#include <utility>

#include "kit/platform/resets.h"

namespace {
ControlReader& Reader() {
  static ControlReader reader;
  return reader;
}
}  // namespace

void SetControlReader(ControlReader reader) { Reader() = std::move(reader); }

int HeldFrames(Control control) { return Reader() ? Reader()(control) : 0; }

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith controlReaderReset{kit::ResetStep::kState, [] {
  // No reader until app hands its own over again.
  SetControlReader(nullptr);
}};
}  // namespace
