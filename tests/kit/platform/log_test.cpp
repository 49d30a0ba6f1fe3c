// The kit's failure lines: each load that fails keeps the library's own
// explanation beside what the kit was doing.
#include "kit/platform/log.h"

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kit/render/image.h"
#include "kit/sound/sound.h"
#include "kit/render/text.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace {

TEST(LogFailureTest, WritesWhatFailedAndWhy) {
  kit::CaptureLogForTesting(true);
  kit::LogFailure("opening x.png", "No such file");
  kit::LogFailure("opening y.png", "");
  kit::LogFailure("opening z.png", nullptr);
  EXPECT_EQ(kit::CapturedLog(), (std::vector<std::string>{"kit: opening x.png: No such file\n",
                                                           "kit: opening y.png: no reason given\n",
                                                           "kit: opening z.png: no reason given\n"}));
}

struct FailureCase {
  const char* name;
  std::string bytes;
  std::function<int(const std::string&)> load;
  std::string doing;  // what the line says the kit was doing, before the path
};

class KitFailures : public KitTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KitFailures, KeepTheLibrarysOwnExplanation) {
  const FailureCase& c = GetParam();
  TempWorkDir dir;
  ASSERT_EQ(kit::OpenAudioDevice(), 0);
  const std::string path = c.name;
  std::ofstream(path, std::ios::binary) << c.bytes;
  kit::CaptureLogForTesting(true);
  EXPECT_EQ(c.load(path), -1);
  // The library's own messages (libpng's), if any, come first, each on its line.
  ASSERT_GE(kit::CapturedLog().size(), 1u);
  for (std::size_t i = 0; i + 1 < kit::CapturedLog().size(); ++i) {
    EXPECT_EQ(kit::CapturedLog()[i].rfind("kit: " + path + ": libpng ", 0), 0u) << kit::CapturedLog()[i];
  }
  const std::string& line = kit::CapturedLog().back();
  const std::string start = "kit: " + c.doing + path + ": ";
  ASSERT_EQ(line.substr(0, start.size()), start) << line;
  const std::string why = line.substr(start.size());
  EXPECT_GT(why.size(), 1u) << line;
  EXPECT_EQ(why.find("no reason given"), std::string::npos) << line;
}

// A PNG signature and a plausible header, then nothing: only the decoder can tell.
const std::string kTruncatedPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24);

// A WAV header of format 0x2222, which no decoder knows, and a second of samples.
const std::string kUnknownFormatWav =
    std::string("RIFF\x34\x3F\0\0WAVEfmt \x10\0\0\0\x22\x22\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0"
                "data\x80\x3E\0\0", 44) +
    std::string(16000, '\0');

INSTANTIATE_TEST_SUITE_P(
    EveryLoader, KitFailures,
    ::testing::Values(
        FailureCase{"truncated.png", kTruncatedPng, kit::LoadImageFile, "decoding "},
        FailureCase{"text.png", "not a picture", kit::LoadImageFile, "loading "},
        FailureCase{"text.ttf", "not a font",
                    [](const std::string& path) { return kit::CreateFontFromFile(path, 16); },
                    "opening the font "},
        // Not a sound at all: refused from its header, before any decoder.
        FailureCase{"text.wav", "not a sound",
                    [](const std::string& path) { return kit::LoadSoundFile(path); },
                    "refusing "},
        // A WAV whose header passes, in a format the decoder does not know.
        FailureCase{"unknown.wav", kUnknownFormatWav,
                    [](const std::string& path) { return kit::LoadSoundFile(path); },
                    "decoding "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
