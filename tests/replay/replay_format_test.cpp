/*
 * Puts recorded runs through the replay format and back: a sample run goes through the binary and
 * the text form and is compared field by field, while cut, altered or faulty input has to be
 * refused with a reason. The later tests read runs one pass at a time through a Cursor, hold state
 * digests against checkpoints with a Checker, and compare the spans made from a script with the
 * script asked frame by frame. The tests share only small helpers, and each builds its own runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/platform/input.h"
#include "replay/feed.h"
#include "replay/replay.h"

namespace {

replay::Input Keys(std::vector<std::uint8_t> keys) {
  replay::Input in;
  in.keys = std::move(keys);
  return in;
}

// A run with something of everything a pass can hold.
replay::Run Sample() {
  replay::Run run;
  run.gameVersion = "0.21";
  run.build = "0123456789abcdef";
  run.resources = "fedcba9876543210";
  // Above the largest signed 32-bit number, so a seed read or written as signed would not come
  // back the same; the negative level checks the opposite case.
  run.seed = 4000000000u;
  run.hasLevel = true;
  run.level = -3;
  for (int i = 0; i < 700; ++i) run.Append(Keys({kit::kKeyZ}));
  replay::Input pad;
  pad.padPresent = true;
  // Bit 31 is the top of the mask, so all 32 bits have to survive the trip.
  pad.padMask = (1u << kit::kPadX) | (1u << 31);
  pad.stickX = -1000;
  pad.stickY = 999;
  for (int i = 0; i < 5; ++i) run.Append(pad);
  replay::Input other = Keys({0, kit::kKeyP, kit::kKeyUp, 255});
  other.focused = false;
  run.Append(other);
  run.Append(replay::Input{});
  // 700 + 5 + 1 + 1 passes make 707 frames, so the second checkpoint sits exactly on the run's
  // end, the last place one may stand. Appending more passes above moves that end.
  run.checkpoints = {{600, 0x1122334455667788ull}, {707, 42}};
  return run;
}

void ExpectSame(const replay::Run& a, const replay::Run& b) {
  EXPECT_EQ(a.gameVersion, b.gameVersion);
  EXPECT_EQ(a.build, b.build);
  EXPECT_EQ(a.resources, b.resources);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.hasLevel, b.hasLevel);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.Frames(), b.Frames());
  // An ASSERT here leaves only this helper, not the calling test; it keeps the loop from indexing
  // past the shorter list.
  ASSERT_EQ(a.spans.size(), b.spans.size());
  for (std::size_t i = 0; i < a.spans.size(); ++i) {
    EXPECT_EQ(a.spans[i].frames, b.spans[i].frames) << "span " << i;
    EXPECT_TRUE(a.spans[i].input == b.spans[i].input) << "span " << i;
  }
  ASSERT_EQ(a.checkpoints.size(), b.checkpoints.size());
  for (std::size_t i = 0; i < a.checkpoints.size(); ++i) {
    EXPECT_EQ(a.checkpoints[i].frame, b.checkpoints[i].frame);
    EXPECT_EQ(a.checkpoints[i].hash, b.checkpoints[i].hash);
  }
}

// Encode gives a byte vector and Decode takes a string; building from iterators keeps zero bytes,
// where a C string would stop at the first one.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ReplayFormat, BinaryAndTextRoundTrip) {
  const replay::Run run = Sample();
  const std::string bytes = Text(replay::Encode(run));
  EXPECT_TRUE(replay::LooksBinary(bytes));
  replay::Run back;
  std::string error;
  ASSERT_TRUE(replay::Decode(bytes, back, error)) << error;
  ExpectSame(run, back);
  replay::Run twin;
  // The 0 gives no frame count from outside, so the text has to carry its own in a "# frames"
  // line.
  ASSERT_TRUE(replay::FromText(replay::ToText(run), 0, twin, error)) << error << "\n" << replay::ToText(run);
  ExpectSame(run, twin);
}

TEST(ReplayFormat, RunLengthKeepsAHeldKeyInOneSpan) {
  replay::Run run;
  // At 60 passes a second this is three minutes of the same two keys, 10800 equal inputs that
  // Append has to fold into one span.
  for (int i = 0; i < 10800; ++i) run.Append(Keys({kit::kKeyZ, kit::kKeyRight}));
  EXPECT_EQ(run.spans.size(), 1u);
  EXPECT_LT(replay::Encode(run).size(), 80u);
}

// Every cut and every flipped bit is refused with a reason, never taken
// (but the padding bits ending the deflated stream, which change nothing).
TEST(ReplayFormat, DamageIsRefused) {
  const std::string bytes = Text(replay::Encode(Sample()));
  replay::Run run;
  std::string error;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    error.clear();
    EXPECT_FALSE(replay::Decode(bytes.substr(0, n), run, error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = bytes;
      flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
      error.clear();
      if (replay::Decode(flipped, run, error)) {
        // A flip that still decodes is accepted only if the run encodes to the original bytes
        // again, which shows that nothing in it changed.
        EXPECT_EQ(Text(replay::Encode(run)), bytes) << "byte " << i << " bit " << bit;
      } else {
        EXPECT_FALSE(error.empty());
      }
    }
  }
  EXPECT_FALSE(replay::Decode(bytes + "x", run, error));
  EXPECT_EQ(error, "it has bytes after its end");
}

TEST(ReplayFormat, TellsWhatIsWrong) {
  std::string bytes = Text(replay::Encode(Sample()));
  // The cases edit a good file by offset: byte 4 holds the format number, and bytes 6 to 9 belong
  // to the header. "QRPL" has the right start and is merely short, while "PNG!" of the same length
  // is told apart by its start.
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"QRPL", "it is cut short"},
      {"PNG!", "it is not a Quillorb replay"},
      {bytes.substr(0, 4) + '\x02' + bytes.substr(5), "it was written in replay format 2, and this game reads format 1"},
      {bytes.substr(0, 6) + std::string("\xff\xff\xff\xff", 4) + bytes.substr(10), "its header is damaged"},
      {bytes.substr(0, bytes.size() - 3), "it is cut short"},
  };
  for (const auto& c : cases) {
    replay::Run run;
    std::string error;
    EXPECT_FALSE(replay::Decode(c.bytes, run, error));
    EXPECT_EQ(error, c.says);
  }
}

TEST(ReplayFormat, TextTwinErrors) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"0-5: z\n", "it says nothing of how many frames it runs (# frames: N)"},
      {"# frames: 10\n# checkpoint: 20 ab\n", "a checkpoint lies after the run's end"},
      {"# frames: 10\n# checkpoint: 5 ab\n# checkpoint: 5 cd\n", "bad checkpoint '5 cd'"},
      {"# frames: 10\n# seed: -1\n", "bad seed '-1'"},
      {"# frames: 10\n3: jump\n", "line 2: unknown input 'jump'"},
  };
  for (const auto& c : cases) {
    replay::Run run;
    std::string error;
    EXPECT_FALSE(replay::FromText(c.text, 0, run, error)) << c.text;
    EXPECT_EQ(error, c.says) << c.text;
  }
}

// A plain script plays over the frames asked; its pad, once used, is there
// for the whole run but where it says nopad.
TEST(ReplayFormat, ScriptFramesAsInputs) {
  replay::Run run;
  std::string error;
  // The text has no frame count, so the 5 sets the length and frame 4, which no rule covers, is an
  // empty pass. The doubled z is held once, and the pad first used in frame 2 is already present
  // in frame 0.
  ASSERT_TRUE(replay::FromText("0-1: z z up\n2: pad:6\n3: nopad unfocused\n", 5, run, error)) << error;
  EXPECT_EQ(run.Frames(), 5u);
  EXPECT_FALSE(run.hasLevel);
  replay::Cursor cursor(run);
  const replay::Input first = cursor.Next();
  EXPECT_EQ(first.keys, (std::vector<std::uint8_t>{kit::kKeyZ, kit::kKeyUp}));
  EXPECT_TRUE(first.padPresent);
  cursor.Next();
  EXPECT_EQ(cursor.Next().padMask, 1u << 6);
  const replay::Input fourth = cursor.Next();
  EXPECT_FALSE(fourth.padPresent);
  EXPECT_FALSE(fourth.focused);
  EXPECT_TRUE(cursor.Next().keys.empty());
  EXPECT_TRUE(cursor.AtEnd());
}

TEST(ReplayFormat, CheckerFindsTheFirstDifference) {
  replay::Run run;
  run.checkpoints = {{600, replay::DigestHash("a")}, {1200, replay::DigestHash("b")}, {1300, 7}};
  replay::Checker checker(run);
  EXPECT_FALSE(checker.Due(599));
  EXPECT_TRUE(checker.Due(600));
  EXPECT_TRUE(checker.Check(600, "a"));
  EXPECT_FALSE(checker.Check(1200, "x"));
  // A later mismatch still counts, but firstDifference stays at 1200.
  EXPECT_FALSE(checker.Check(1300, "y"));
  EXPECT_EQ(checker.checked, 3);
  EXPECT_EQ(checker.differing, 2);
  EXPECT_EQ(checker.firstDifference, 1200);
  EXPECT_EQ(replay::RunTime(1200), "0:20");
  EXPECT_EQ(replay::RunTime(83 * 60), "1:23");
  // 3723 seconds are 3600 + 2 * 60 + 3; the hour appears only when there is one, and the minutes
  // then take two digits.
  EXPECT_EQ(replay::RunTime(3723 * 60), "1:02:03");
}

}  // namespace

namespace {

// The runs a script's passes come in are exactly its frames, one by one.
TEST(ReplayFormat, ScriptSegmentsAreItsFrames) {
  const char* scripts[] = {
      "",
      "0-5: z\n3: z x\n10-: right\n12-14: stick:10,20\n13: stick:-5,5 nopad\n20-30: unfocused up up\n",
      "5-: pad:6\n0-8: stick:1000,0\n7-9: stick:0,-1000\n8: c\n40: escape\n39-41: key:0\n",
      "0: z\n0: z\n1-1: x\n2-: down\n2-3: nopad\n",
  };
  // Runs past the last frame any script names, 41, so the tail after the final rule is compared as
  // well.
  const int frames = 50;
  for (const char* text : scripts) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, error)) << error;
    replay::Run run;
    replay::AppendScript(script, frames, run);
    ASSERT_EQ(run.Frames(), static_cast<std::uint32_t>(frames)) << text;
    replay::Cursor cursor(run);
    for (int f = 0; f < frames; ++f) {
      EXPECT_TRUE(cursor.Next() == replay::FromScriptFrame(script.At(f), script.UsesPad()))
          << "frame " << f << " of\n" << text;
    }
  }
}

// A text of many rules over the longest run is read in one pass, not frame by frame.
TEST(ReplayFormat, ALongScriptIsReadAtOnce) {
  std::string text = "# frames: 100000000\n";
  // Rule i holds its keys for frames 7i to 7i + 3 and leaves 7i + 4 to 7i + 6 idle. The 20000 held
  // stretches and the 20000 idle ones after them, the last reaching to the end of the run, give
  // the 40000 spans expected below.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7) + "-" + std::to_string(i * 7 + 3) + ": z up\n";
  replay::Run run;
  std::string error;
  ASSERT_TRUE(replay::FromText(text, 0, run, error)) << error;
  EXPECT_EQ(run.Frames(), replay::kMaxFrames);
  EXPECT_EQ(run.spans.size(), 40000u);
}

}  // namespace
