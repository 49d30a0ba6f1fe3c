// libFuzzer target for the music list reader: any bytes must parse without a
// crash, and every entry must look like what a list line can give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/music_list.h"
#include "kit/platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entries = ParseMusicList(bytes);
  const auto lines = kit::SplitTextLines(bytes);
  if (entries.size() > lines.size()) std::abort();
  std::size_t total = 0;
  for (const auto& line : lines) {
    if (line.size() > kit::kTextLinePiece) std::abort();
    total += line.size();
  }
  if (total > size) std::abort();
  for (const auto& entry : entries) {
    if (!entry.nameReadable) continue;
    if (entry.name.empty() || entry.name.find('\t') != std::string::npos ||
        entry.name.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
