/*
 * Checks how the bytes of a song list become entries of id and name. The table feeds single lines
 * to ParseMusicListLine through one parameterised test; the later tests give ParseMusicList whole
 * files, to pin down where lines end, how long a piece may be and what random bytes yield.
 */
#include "audio/music_list.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LineCase {
  const char* what;
  std::string line;
  std::optional<std::int64_t> id;  // nothing: the line registers nothing
  std::string name;
  // When false, the line must still give an entry with its id, but with nameReadable off, and the
  // name is not compared.
  bool readable = true;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }
};

class MusicListLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MusicListLineTest, ReadsIdAndName) {
  const LineCase& c = GetParam();
  const auto entry = ParseMusicListLine(c.line);
  // Fatal, because the id is dereferenced below: past this check either both optionals hold a
  // value or neither does.
  ASSERT_EQ(entry.has_value(), c.id.has_value()) << c.what;
  if (!entry) return;
  EXPECT_EQ(entry->id, *c.id) << c.what;
  EXPECT_EQ(entry->nameReadable, c.readable) << c.what;
  if (c.readable) {
    EXPECT_EQ(entry->name, c.name) << c.what;
  }
}

// The two NUL cases pass a length of 7, since a plain literal would be cut at its first NUL and
// never test it. Tests are named by index because the descriptions hold spaces and commas, which
// test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicListLineTest,
    ::testing::Values(
        LineCase{"id, name, ignored third field", "3\tgreen01\tx", 3, "green01"},
        LineCase{"leading TABs and TAB runs", "\t\t3\t\t\tgreen01\t", 3, "green01"},
        LineCase{"no digits give id 0", "abc\tsong", 0, "song"},
        LineCase{"leading spaces and a plus sign", "  +7\tsong", 7, "song"},
        LineCase{"a minus sign", "-2\tsong", -2, "song"},
        LineCase{"digits up to the first other character", "12abc\tsong", 12, "song"},
        LineCase{"a space inside the number ends it", "1 2\tsong", 1, "song"},
        LineCase{"a sign alone", "-\tsong", 0, "song"},
        LineCase{"huge ids saturate out of range", "99999999999999999999\tsong", 1'000'000'000'000,
                 "song"},
        LineCase{"spaces in the name are kept", "1\t my song \t", 1, " my song "},
        LineCase{"Shift-JIS name to UTF-8", "1\t\x82\xa0\x82\xa2", 1, "\xe3\x81\x82\xe3\x81\x84"},
        LineCase{"a 0x5C trail byte is no backslash", "1\t\x83\x5c", 1, "\xe3\x82\xbd"},
        LineCase{"invalid Shift-JIS", "1\t\x80\x80", 1, "", false},
        LineCase{"a lead byte cut off", "1\tab\x82", 1, "", false},
        LineCase{"the line ends at a NUL byte", std::string("1\tab\0cd", 7), 1, "ab"},
        LineCase{"a NUL before the name leaves one field", std::string("1\0\tsong", 7), std::nullopt, ""},
        LineCase{"one field", "3", std::nullopt, ""},
        LineCase{"one field and a TAB", "3\t", std::nullopt, ""},
        LineCase{"TABs only", "\t\t\t", std::nullopt, ""},
        LineCase{"empty line", "", std::nullopt, ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return "Case" + std::to_string(info.index); });

// The empty line and the one-field line give no entry, and the last line counts without a line
// end, so five lines make three entries.
TEST(MusicListTest, ReadsEveryCrLfLine) {
  const auto entries = ParseMusicList("1\tgreen01\r\n2\tboss01\r\n\r\nbad\r\n5\tlast");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 1);
  EXPECT_EQ(entries[0].name, "green01");
  EXPECT_EQ(entries[1].name, "boss01");
  EXPECT_EQ(entries[2].id, 5);
  EXPECT_EQ(entries[2].name, "last");
}

// Only TABs split here, so the second field runs from the first TAB to the next, across the LF:
// green01, LF, 2.
TEST(MusicListTest, ABareLfListIsOneLineWithOnlyItsFirstTwoFieldsUsed) {
  const auto entries = ParseMusicList("1\tgreen01\n2\tboss01\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, 1);
  EXPECT_EQ(entries[0].name, "green01\n2");
}

TEST(MusicListTest, AFileWithoutLineEndsIsReadIn255BytePieces) {
  // A copy is 7 bytes, so the loop stops at 86 copies, 602 bytes.
  std::string bytes;
  while (bytes.size() < 600) bytes += "7\tsong\n";
  const auto entries = ParseMusicList(bytes);
  // Three pieces (255, 255, 90 bytes); each starts inside the repeated pattern.
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) EXPECT_LE(entry.name.size(), 255u);
  EXPECT_EQ(entries[0].id, 7);
  EXPECT_EQ(entries[0].name, "song\n7");
}

TEST(MusicListTest, BinaryNoiseGivesOnlyWellFormedEntries) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(64 * 1024, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  for (const auto& entry : ParseMusicList(bytes)) {
    if (!entry.nameReadable) continue;
    EXPECT_FALSE(entry.name.empty());
    EXPECT_EQ(entry.name.find('\t'), std::string::npos);
    EXPECT_EQ(entry.name.find('\0'), std::string::npos);
  }
}

}  // namespace
