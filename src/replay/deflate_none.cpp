#include "replay/replay.h"

namespace replay {

// Without zlib: the run-length coding alone.
bool Deflate(const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&) { return false; }

}  // namespace replay
