#pragma once
// What the command line prints: a text that must reach standard output, and an
// argument shown back to the user in an error line.
#include <cstdio>
#include <string>
#include <string_view>

// Writes text to the stream and flushes it. On a closed or full stream says so
// in one line on standard error ("<program>: cannot write <what>: <reason>")
// and returns false, so --help into /dev/full is no success.
bool WriteOrSay(std::FILE* stream, std::string_view text, const char* program, const char* what);

// An argument as it may be echoed on a terminal: control bytes (C0, DEL and
// C1), backslashes and bytes that are not UTF-8 as \xNN; valid UTF-8 kept.
// Past kShownArgumentBytes of the argument the rest is left out, and the line
// ends "... (N bytes)" instead.
constexpr std::size_t kShownArgumentBytes = 64;
std::string VisibleArgument(std::string_view argument);
