// Shift-JIS through Windows' own conversion: code page 932 to UTF-16, then UTF-8.
#include <algorithm>

#include "kit/platform/shift_jis.h"
#include "kit/platform/windows_text.h"

namespace kit {

std::optional<std::string> ShiftJisToUtf8(std::string_view text) {
  // Pure 7-bit text is returned unchanged. Empty text leaves here too; a zero length would make
  // the conversion below return 0, which counts as failure.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::string(text);
  }
  // With no output buffer this call only measures. A malformed sequence yields 0, hence nullopt.
  const int size = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size) != size) {
    return std::nullopt;
  }
  return internal::Narrow(wide);
}

}  // namespace kit
