// libFuzzer target for the file-name helpers: splitting any text at any one or
// two delimiters, and taking the asset name of any path, never crash, and the
// pieces are what the rules allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/platform/file_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the delimiter set: one or two of the next bytes.
  const std::size_t count = 1 + (data[0] & 1);
  if (size < 1 + count) return 0;
  const std::string delimiters(reinterpret_cast<const char*>(data + 1), count);
  const std::string text(reinterpret_cast<const char*>(data + 1 + count), size - 1 - count);

  const auto pieces = kit::SplitString(text, delimiters);
  std::size_t total = 0;
  for (const auto& piece : pieces) {
    total += piece.size();
    if (count == 1 && piece.find(delimiters[0]) != std::string::npos) std::abort();
  }
  if (total > text.size()) std::abort();
  if (text.find_first_of(delimiters) == std::string::npos && (pieces.size() != 1 || pieces[0] != text))
    std::abort();

  const std::string name = kit::BaseName(text);
  if (name.size() > text.size() || name.find('/') != std::string::npos ||
      name.find('.') != std::string::npos) {
    std::abort();
  }
  return 0;
}
