#pragma once
// Shift-JIS text (Windows' code page 932, as the game's lists were written)
// as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The text as UTF-8; nothing when it is not Shift-JIS. ASCII passes as it is.
std::optional<std::string> ShiftJisToUtf8(std::string_view text);

}  // namespace kit
