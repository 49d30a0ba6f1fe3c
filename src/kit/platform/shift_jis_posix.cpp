#include "kit/platform/shift_jis.h"

#include <iconv.h>

#include <algorithm>

#include "kit/platform/platform.h"

namespace kit {

std::optional<std::string> ShiftJisToUtf8(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::string(text);
  }
  // One converter for the whole run; the game reads its lists on one thread.
  static iconv_t converter = iconv_open("UTF-8", internal::ShiftJisCharset());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string input(text);
  std::string output(input.size() * 3 + 4, '\0');  // a Shift-JIS character grows to 3 bytes at most
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace kit
