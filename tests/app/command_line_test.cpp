// An argument echoed in an error line can carry no terminal escape and no
// flood: control bytes and bytes that are not UTF-8 show as \xNN, and a long
// argument is cut.
#include "app/command_line.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(VisibleArgumentTest, ShowsWhatATerminalWouldActOnAsEscapes) {
  const struct {
    std::string argument;
    std::string shown;
  } cases[] = {
      {"--bogus", "--bogus"},
      {"", ""},
      {"a\x1b[31mred", "a\\x1b[31mred"},
      {"tab\there\nnew", "tab\\x09here\\x0anew"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\x5cslash"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"caf\xc3\xa9 \xe3\x82\xb7\xe3\x83\xa7\xe3\x83\x83\xe3\x83\x88", "caf\xc3\xa9 \xe3\x82\xb7\xe3\x83\xa7\xe3\x83\x83\xe3\x83\x88"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},          // C1 control sequence introducer
      {"\xc0\xaf", "\\xc0\\xaf"},                   // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"cut \xe3\x82", "cut \\xe3\\x82"},           // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleArgument(c.argument), c.shown) << c.argument;
}

TEST(VisibleArgumentTest, ALongArgumentIsCutAndItsLengthSaid) {
  const std::string shown = VisibleArgument(std::string(100000, 'a'));
  EXPECT_EQ(shown, std::string(kShownArgumentBytes, 'a') + "... (100000 bytes)");
  EXPECT_EQ(VisibleArgument(std::string(kShownArgumentBytes, 'b')), std::string(kShownArgumentBytes, 'b'));
  // Escaped bytes count as the one byte they stand for.
  EXPECT_EQ(VisibleArgument(std::string(kShownArgumentBytes + 1, '\x01')).size(),
            4 * kShownArgumentBytes + std::string("... (65 bytes)").size());
}

}  // namespace
