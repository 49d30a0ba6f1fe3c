/*
 * Converts between UTF-8 and UTF-16 with a measuring call, then a filling call into a string of
 * that size. Empty input returns early because Windows rejects a zero length; a failed measurement
 * also gives an empty string.
 */
#pragma once
// The game's text is UTF-8; Windows' own calls take UTF-16. For the
// platform room's Windows files only.
#include <string>
#include <string_view>

#include <windows.h>

namespace kit::internal {

inline std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  // The length is passed explicitly, so no terminator is needed or counted.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

inline std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  }
  return text;
}

}  // namespace kit::internal
