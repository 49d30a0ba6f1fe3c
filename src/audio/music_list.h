#pragma once
// The music list files (./res/bgm/list.ini, ./res/me/list.ini): one song per
// line, an id and a name separated by TABs, in the Shift-JIS code page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MusicListEntry {
  std::int64_t id = 0;     // as written; the player accepts 0..255 only
  std::string name;        // UTF-8, for keys and paths
  bool nameReadable = true;  // false when the name is not valid Shift-JIS
};

// The id field as the game has always read it: leading spaces and a sign,
// then digits up to the first other character; no digits give 0. Far too
// large values saturate (and then lie outside every valid id).
std::int64_t LenientId(std::string_view field);

// A Shift-JIS (code page 932) name as UTF-8; nothing when the bytes are not
// valid Shift-JIS. ASCII passes unchanged.
std::optional<std::string> ShiftJisToUtf8(std::string_view text);

// One line of a list (without its line end). Nothing for a line with fewer than two fields.
std::optional<MusicListEntry> ParseMusicListLine(std::string_view line);

// A whole list file's bytes, line by line as the kit's line reader reads them.
std::vector<MusicListEntry> ParseMusicList(std::string_view bytes);
