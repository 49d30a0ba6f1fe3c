/*
 * Packs a replay body with zlib at level 9, its highest, and reports whether that worked.
 */
#include <zlib.h>

#include "replay/replay.h"

namespace replay {

bool Deflate(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& packed) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  packed.resize(size);
  if (compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK) return false;
  // On success compress2 has put the written length in size.
  packed.resize(size);
  return true;
}

}  // namespace replay
