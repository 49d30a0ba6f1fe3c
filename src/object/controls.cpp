#include "object/controls.h"

#include <utility>

namespace {
ControlReader& Reader() {
  static ControlReader reader;
  return reader;
}
}  // namespace

void SetControlReader(ControlReader reader) { Reader() = std::move(reader); }

int HeldFrames(Control control) { return Reader() ? Reader()(control) : 0; }
