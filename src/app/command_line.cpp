#include "app/command_line.h"

#include <cerrno>
#include <cstring>

bool WriteOrSay(std::FILE* stream, std::string_view text, const char* program, const char* what) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // A full device only reports when the buffer goes out.
  if (std::fflush(stream) == 0 && written && !std::ferror(stream)) return true;
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program, what,
               error != 0 ? std::strerror(error) : "write error");
  return false;
}

namespace {

// Length of the UTF-8 sequence starting at text[at] that stands for a
// printable character, or 0 when it is malformed, overlong, a surrogate, past
// U+10FFFF, or a C1 control (which some terminals act on like an escape).
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; }
  else return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // C1
  return length;
}

void AppendEscaped(std::string& shown, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0x0F];
}

}  // namespace

std::string VisibleArgument(std::string_view argument) {
  std::string shown;
  std::size_t at = 0;
  while (at < argument.size() && at < kShownArgumentBytes) {
    const auto byte = static_cast<unsigned char>(argument[at]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += static_cast<char>(byte);
      ++at;
    } else if (const std::size_t length = byte >= 0x80 ? PrintableSequence(argument, at) : 0) {
      shown.append(argument.substr(at, length));
      at += length;
    } else {
      AppendEscaped(shown, byte);
      ++at;
    }
  }
  if (at < argument.size()) shown += "... (" + std::to_string(argument.size()) + " bytes)";
  return shown;
}
