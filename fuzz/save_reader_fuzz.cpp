// libFuzzer target for the save reader: any bytes at the start of level.dat
// give a level or none, without a crash, and a level read back from its own
// saved text is the same level.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int level = 0;
  if (!LevelFromSaveBytes(bytes, level)) return 0;
  // Only the first line counts, as far as the reader looks.
  const std::string_view first = bytes.substr(0, std::min(bytes.find('\n'), kMaxSaveLineBytes));
  int again = 0;
  if (!ParseInt(std::string(first), again) || again != level) std::abort();
  int saved = 0;
  if (!LevelFromSaveBytes(std::to_string(level) + "\n", saved) || saved != level) std::abort();
  return 0;
}
