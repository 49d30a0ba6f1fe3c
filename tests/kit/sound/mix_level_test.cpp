// Sounds played through the whole mix (loaded with the mix's headroom, summed
// by the mixer, brought to the master level by the limiter) into SDL's disk
// audio driver, compared with what went in. The headroom is undone by the
// limiter's make-up, so it shows only here: in the steps of a quiet sound, and
// in how many loud sounds can sum before the mixer's 16-bit sum would clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "audio/audio_test_support.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kToneHz = 330;
// The mix's own figures, written out: a change to either must show here.
constexpr float kHeadroom = 0.25f;
constexpr float kMasterLevel = 0.42f;

class MixLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raw = scratch.path() / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    ASSERT_EQ(kit::Start(kit::WindowSettings{}), 0);
    ASSERT_EQ(kit::OpenAudioDevice(), 0);
    if (kit::AudioDriverForTesting() != "disk") GTEST_SKIP() << "no disk audio driver";
  }
  void TearDown() override {
    kit::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Plays copies of a tone at full volume, all at once, and gives the
  // left channel of everything the device was given until they ended. The
  // tone is in the device's own format (stereo at its rate), so SDL converts
  // nothing on the way in.
  std::vector<int> Play(double amplitude, int frames, int copies) {
    audio_test::WriteFile("tone.wav", audio_test::MakeWav(kRate, 2, frames, kToneHz, amplitude));
    const int tone = kit::LoadSoundFile("tone.wav");
    EXPECT_NE(tone, -1);
    std::vector<int> handles{tone};
    while (static_cast<int>(handles.size()) < copies) handles.push_back(kit::DuplicateSound(tone));
    for (int handle : handles) kit::PlaySound(handle);
    kit::PauseForTesting(frames * 1000 / kRate + 200);
    kit::CloseAudioDevice();  // flushes the file
    std::ifstream file(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int> left;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      std::int16_t sample;
      std::memcpy(&sample, &bytes[at], 2);
      left.push_back(sample);
    }
    return left;
  }

  audio_test::ScratchDir scratch;
  fs::path raw;
};

// The source's samples, as MakeWav writes them.
int Source(double amplitude, int frame) {
  return static_cast<int>(std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * kToneHz * frame / kRate)));
}

TEST_F(MixLevelTest, AQuietSoundComesOutAtTheMasterLevelInTheHeadroomsSteps) {
  constexpr double kAmplitude = 0.5;  // -6 dBFS: the limiter lets it through untouched
  constexpr int kFrames = kRate / 5;
  const std::vector<int> out = Play(kAmplitude, kFrames, 1);
  // The tone's first sample is 0; the mix gives silence until its second.
  const auto start = std::find_if(out.begin(), out.end(), [](int s) { return s != 0; });
  ASSERT_NE(start, out.end()) << "nothing was heard";
  const auto first = static_cast<std::size_t>(start - out.begin()) - 1;
  ASSERT_GE(out.size(), first + kFrames);
  // Each sound is kept at a quarter of its level, so the mix holds it in
  // steps of four of its own; the limiter's make-up turns each step into
  // master / headroom of the output, and only whole steps can come out.
  const float step = kMasterLevel / kHeadroom;
  double worst = 0;
  for (int frame = 1; frame < kFrames; ++frame) {
    const int got = out[first + static_cast<std::size_t>(frame)];
    const auto steps = static_cast<float>(std::lround(static_cast<float>(got) / step));
    ASSERT_EQ(std::lrint(steps * step), got) << "frame " << frame << ": not a whole step";
    worst = std::max(worst, std::abs(got - static_cast<double>(kMasterLevel) * Source(kAmplitude, frame)));
  }
  EXPECT_LE(worst, 1.5);
}

TEST_F(MixLevelTest, FourFullScaleSoundsAtOnceSumWithoutClippingAndAreHeldAtTheCeiling) {
  constexpr int kFrames = kRate / 2;
  const std::vector<int> out = Play(1.0, kFrames, 4);
  const auto start = std::find_if(out.begin(), out.end(), [](int s) { return s != 0; });
  ASSERT_GE(static_cast<std::size_t>(out.end() - start), static_cast<std::size_t>(kFrames));
  // The steady middle of the sum, once the limiter has settled.
  const auto from = start + kRate / 10, to = start + kFrames - kRate / 10;
  int peak = 0;
  double power = 0;
  for (auto it = from; it != to; ++it) {
    peak = std::max(peak, std::abs(*it));
    power += double(*it) * *it;
  }
  const double rms = std::sqrt(power / double(to - from));
  EXPECT_LE(peak, 24576);  // -2.5 dBFS
  EXPECT_GT(peak, 23500);
  // Still a sine (a root mean square of 0.707 of its peak); a sum that had
  // clipped before the limiter would be flattened toward a square.
  EXPECT_NEAR(rms / peak, std::numbers::sqrt2 / 2, 0.01) << "peak " << peak << ", rms " << rms;
}

}  // namespace
