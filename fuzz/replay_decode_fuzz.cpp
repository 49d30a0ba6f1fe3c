// libFuzzer target for the binary replay reader: any bytes are refused with a
// reason or read as a run that, written again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  replay::Run run;
  std::string error;
  if (!replay::Decode(bytes, run, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (run.Frames() > replay::kMaxFrames) std::abort();
  const auto again = replay::Encode(run);
  replay::Run back;
  if (!replay::Decode(std::string(again.begin(), again.end()), back, error)) std::abort();
  if (back.Frames() != run.Frames() || back.spans.size() != run.spans.size() ||
      back.checkpoints.size() != run.checkpoints.size() || back.seed != run.seed)
    std::abort();
  return 0;
}
