/*
 * Checks how text is cut into lines, both from bytes in memory and through a file handle. Each
 * case goes through SplitTextLines, then is written to a scratch file and read back with
 * OpenTextFile, IsEndOfTextFile and ReadTextLine; both ways must give the same lines. CR LF
 * together ends a line, and a piece holds at most 255 bytes.
 */
#include "kit/platform/text_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"

namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* what;
  std::string bytes;
  Lines lines;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }
};

class TextLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextLineTest, SplitsAsTheFileReaderReads) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(kit::SplitTextLines(c.bytes), c.lines);
  // Reading the same bytes from a file gives the same lines.
  audio_test::ScratchDir dir;
  audio_test::WriteFile("list.txt", c.bytes);
  const int file = kit::OpenTextFile("list.txt");
  ASSERT_NE(file, -1);
  Lines read;
  while (!kit::IsEndOfTextFile(file)) read.push_back(kit::ReadTextLine(file));
  kit::CloseTextFile(file);
  EXPECT_EQ(read, c.lines);
}

// Over the 255-byte limit, so it is read as 255 + 45 bytes. With exactly 255 bytes, the CR LF is
// left for the next read, which yields an empty piece.
const std::string k300(300, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineTest,
    ::testing::Values(
        SplitCase{"empty file", "", {}},
        SplitCase{"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
        SplitCase{"the last line may lack its CR LF", "a\r\nb", {"a", "b"}},
        SplitCase{"a bare LF is an ordinary byte", "a\nb\r\n", {"a\nb"}},
        SplitCase{"a bare CR is an ordinary byte", "a\rb\r\r\n", {"a\rb\r"}},
        SplitCase{"empty lines", "\r\n\r\nx", {"", "", "x"}},
        SplitCase{"long lines come in 255-byte pieces", k300 + "\r\nz",
                  {std::string(255, 'a'), std::string(45, 'a'), "z"}},
        SplitCase{"a line of exactly 255 bytes leaves an empty piece", std::string(255, 'b') + "\r\n",
                  {std::string(255, 'b'), ""}},
        SplitCase{"NUL bytes are kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TextFileTest, AMissingFileOrUnknownHandleReadsAsEnded) {
  audio_test::ScratchDir dir;
  EXPECT_EQ(kit::OpenTextFile("missing.txt"), -1);
  std::filesystem::create_directory("folder");
  EXPECT_EQ(kit::OpenTextFile("folder"), -1);
  // None of these handles is open here, yet reading and closing them must be harmless, so a caller
  // whose open failed can run its usual loop and get no lines.
  for (int handle : {-1, 0, 999}) {
    EXPECT_TRUE(kit::IsEndOfTextFile(handle));
    EXPECT_EQ(kit::ReadTextLine(handle), "");
    kit::CloseTextFile(handle);
  }
}

}  // namespace
