// libFuzzer target for the simulator's input-script parser: any text parses or
// fails with "line N: ...", and a script that parses only ever asks for keys,
// pad bits and stick values the game can take.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputScript script;
  std::string error;
  if (!script.Parse(text, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const int frame : {0, 1, static_cast<int>(size), INT_MAX}) {
    const FrameInput input = script.At(frame);
    for (const int key : input.keys) {
      if (key < 0 || key > 255) std::abort();
    }
    if (input.stickX < -1000 || input.stickX > 1000 || input.stickY < -1000 || input.stickY > 1000)
      std::abort();
    if (input.padMask != 0 && !script.UsesPad()) std::abort();
  }
  return 0;
}
