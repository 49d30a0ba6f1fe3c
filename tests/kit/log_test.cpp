// The kit's failure lines: each load that fails keeps the library's own
// explanation beside what the kit was doing.
#include "kit/log.h"

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kit/image.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace {

// LogFailure works without a started kit, so a plain test is enough. A null reason is accepted and
// replaced with fixed wording, and each captured line keeps its newline.
TEST(LogFailureTest, WritesWhatFailedAndWhy) {
  kit::CaptureLogForTesting(true);
  kit::LogFailure("opening x.png", "No such file");
  kit::LogFailure("opening y.png", "");
  kit::LogFailure("opening z.png", nullptr);
  EXPECT_EQ(kit::CapturedLog(), (std::vector<std::string>{"kit: opening x.png: No such file\n",
                                                           "kit: opening y.png: no reason given\n",
                                                           "kit: opening z.png: no reason given\n"}));
}

// One file that must fail to load. The name serves as the file name, as part of the expected line
// and, stripped of punctuation, as the test's name.
struct FailureCase {
  const char* name;
  std::string bytes;
  // A std::function lets loaders that take further arguments, such as a font size, be wrapped in a
  // lambda.
  std::function<int(const std::string&)> load;
  std::string doing;  // what the line says the kit was doing, before the path
};

class KitFailures : public KitTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KitFailures, KeepTheLibrarysOwnExplanation) {
  const FailureCase& c = GetParam();
  TempWorkDir dir;
  // Opened before capturing starts, so that nothing it may log is counted below.
  ASSERT_EQ(kit::OpenAudioDevice(), 0);
  const std::string path = c.name;
  // The temporary stream closes at the end of the statement, so the loader sees the complete file.
  std::ofstream(path, std::ios::binary) << c.bytes;
  kit::CaptureLogForTesting(true);
  EXPECT_EQ(c.load(path), -1);
  ASSERT_EQ(kit::CapturedLog().size(), 1u);
  const std::string& line = kit::CapturedLog()[0];
  const std::string start = "kit: " + c.doing + path + ": ";
  ASSERT_EQ(line.substr(0, start.size()), start) << line;
  const std::string why = line.substr(start.size());
  // The line ends in a newline, so a length of 1 would mean an empty reason.
  EXPECT_GT(why.size(), 1u) << line;
  EXPECT_EQ(why.find("no reason given"), std::string::npos) << line;
}

// A PNG signature and a plausible header, then nothing: only the decoder can tell.
const std::string kTruncatedPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24);

// The two pictures fail at different stages, hence "decoding" for the truncated one and "loading"
// for plain text. The truncated bytes are given an explicit length of 24 because a string built
// without it would stop at the first zero byte.
INSTANTIATE_TEST_SUITE_P(
    EveryLoader, KitFailures,
    ::testing::Values(
        FailureCase{"truncated.png", kTruncatedPng, kit::LoadImageFile, "decoding "},
        FailureCase{"text.png", "not a picture", kit::LoadImageFile, "loading "},
        FailureCase{"text.ttf", "not a font",
                    [](const std::string& path) { return kit::CreateFontFromFile(path, 16); },
                    "opening the font "},
        FailureCase{"text.wav", "not a sound",
                    [](const std::string& path) { return kit::LoadSoundFile(path); },
                    "decoding "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must be unique:
      // "text.png" becomes "textpng".
      std::string name;
      for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
