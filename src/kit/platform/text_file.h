#pragma once
// Text files read line by line, the way the game's list files are written:
// a line ends at CR LF (a bare LF is an ordinary byte), and a long line comes
// in pieces of at most 255 bytes, each read as a line of its own.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

constexpr std::size_t kTextLinePiece = 255;

// Returns a handle, or -1 when the file cannot be opened.
int OpenTextFile(const std::string& path);
// True once no byte is left, and for an unknown handle.
bool IsEndOfTextFile(int handle);
// The next line (or piece of one) without its CR LF; empty at the end.
std::string ReadTextLine(int handle);
void CloseTextFile(int handle);

// The same reading over bytes in memory: the next line from pos, advancing pos.
std::string NextTextLine(std::string_view bytes, std::size_t& pos);
// Every line of the bytes, as reading them from a file would give them.
std::vector<std::string> SplitTextLines(std::string_view bytes);

}  // namespace kit
