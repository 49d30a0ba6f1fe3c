/*
 * Turns the raw bytes of a song list into entries of id and name. ParseMusicList takes one line at
 * a time, ParseMusicListLine cuts out two fields, and LenientId and ShiftJisToUtf8 convert them. A
 * line with too few fields is dropped, but one with an unreadable name is kept and flagged, so the
 * caller can still report its id.
 */
#include "audio/music_list.h"

#include <algorithm>
#include <cerrno>

#include "kit/platform/shift_jis.h"
#include "kit/platform/text_file.h"

std::int64_t LenientId(std::string_view field) {
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < field.size() && isSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  constexpr std::int64_t kLimit = 1'000'000'000'000;
  std::int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    // Capping after every digit keeps the product near 10^13 at most, so a long run of digits
    // cannot overflow 64 bits.
    value = std::min(value * 10 + (field[i] - '0'), kLimit);
  }
  return negative ? -value : value;
}

std::optional<std::string> ShiftJisToUtf8(std::string_view text) { return kit::ShiftJisToUtf8(text); }

std::optional<MusicListEntry> ParseMusicListLine(std::string_view line) {
  // The line was read into a C string: it ends at its first NUL byte.
  line = line.substr(0, line.find('\0'));
  std::string_view fields[2];
  int count = 0;
  std::size_t pos = 0;
  while (count < 2) {
    // A run of TABs counts as one separator and leading TABs are skipped; fields after the second
    // are ignored.
    pos = line.find_first_not_of('\t', pos);
    if (pos == std::string_view::npos) break;
    const std::size_t end = std::min(line.find('\t', pos), line.size());
    fields[count++] = line.substr(pos, end - pos);
    pos = end;
  }
  if (count < 2) return std::nullopt;
  MusicListEntry entry;
  entry.id = LenientId(fields[0]);
  if (auto name = ShiftJisToUtf8(fields[1])) {
    entry.name = std::move(*name);
  } else {
    entry.nameReadable = false;
  }
  return entry;
}

std::vector<MusicListEntry> ParseMusicList(std::string_view bytes) {
  std::vector<MusicListEntry> entries;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (auto entry = ParseMusicListLine(kit::NextTextLine(bytes, pos))) {
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}
