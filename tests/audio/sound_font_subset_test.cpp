// The browser's sound font keeps only what the songs play
// (tools/make_sound_font.py): every song of res/bgm/list.ini, sequenced as
// the game does and rendered through FluidSynth, gives exactly the samples of
// the full TimGM6mb, round its loop and into the next, so a song changed
// later can never play a silent or different note in the browser.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/music_list.h"
#include "kit/sound/midi_file.h"
#include "kit/sound/midi_sequencer.h"
#include "kit/sound/synth.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSource = QUILLORB_SOURCE_DIR;
const std::string kFullFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kPython = "/usr/bin/python3";
constexpr int kRate = 44100;
constexpr int kBlock = 1024;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The song through a synthesiser with the font: its whole loop and three
// seconds of the next (programs chosen late in a song carry over its start).
std::vector<float> Render(const std::string& font, const std::shared_ptr<const kit::SequencedSong>& song) {
  auto synth = kit::internal::LoadSynth(font, kRate);
  if (!synth) return {};
  kit::MidiSequencer sequencer;
  sequencer.Start(song);
  const std::int64_t frames = song->lengthFrames + 3 * kRate;
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(2 * frames));
  float left[kBlock], right[kBlock];
  for (std::int64_t done = 0; done < frames; done += kBlock) {
    sequencer.Render(*synth, left, right, kBlock);
    for (int i = 0; i < kBlock; ++i) {
      out.push_back(left[i]);
      out.push_back(right[i]);
    }
  }
  return out;
}

struct Made {
  const char* how;
  const char* option;  // for tools/make_sound_font.py
};

void PrintTo(const Made& made, std::ostream* out) { *out << made.how; }

class SoundFontSubset : public ::testing::TestWithParam<Made> {};

TEST_P(SoundFontSubset, EverySongSoundsAsWithTheFullFont) {
  if (!fs::exists(kFullFont)) GTEST_SKIP() << "no " << kFullFont;
  if (!fs::exists(kPython)) GTEST_SKIP() << "no " << kPython;
  TempWorkDir dir;
  const fs::path made = dir.path() / "made.sf2";
  const std::string command = kPython + " " + (kSource / "tools/make_sound_font.py").string() + " " +
                              GetParam().option + " " + kFullFont + " " +
                              (kSource / "res/bgm/list.ini").string() + " " + made.string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_LT(fs::file_size(made), fs::file_size(kFullFont) / 3);

  const auto list = ParseMusicList(ReadAll(kSource / "res/bgm/list.ini"));
  ASSERT_FALSE(list.empty());
  for (const auto& entry : list) {
    const std::string bytes = ReadAll(kSource / "res/bgm" / (entry.name + ".mid"));
    const auto parsed = kit::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(parsed) << entry.name;
    const auto song = std::make_shared<const kit::SequencedSong>(kit::SequenceSong(*parsed, kRate));
    const auto full = Render(kFullFont, song);
    const auto subset = Render(made.string(), song);
    ASSERT_FALSE(full.empty());
    ASSERT_EQ(subset.size(), full.size()) << entry.name;
    std::size_t differ = 0, sounding = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
      differ += full[i] != subset[i];
      sounding += full[i] != 0.0f;
    }
    EXPECT_EQ(differ, 0u) << entry.name << ": " << differ << " of " << full.size() << " samples differ";
    EXPECT_GT(sounding, full.size() / 2) << entry.name << " is hardly heard";
  }
}

INSTANTIATE_TEST_SUITE_P(Made, SoundFontSubset,
                         ::testing::Values(Made{"Presets", ""}, Made{"Zones", "--zones"}),
                         [](const auto& info) { return std::string(info.param.how); });

}  // namespace
