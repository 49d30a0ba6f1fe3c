// A sound's pitch follows the frequency it is given: twice its own rate plays
// it an octave up in half the time, half its rate an octave down; and the
// defeat sound, requested with pitch 1.0, plays at its own rate untouched.
// The pitch is read from what the mixer would play, by counting the tone's
// rising zero crossings.
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "audio/sound_effects.h"
#include "kit/sound/sound.h"
#include "kit/sound/sound_testing.h"

namespace {

using audio_test::AudioTest;
using audio_test::MakeWav;
using audio_test::ScratchDir;
using audio_test::WriteFile;

constexpr double kDeviceRate = 44100.0;

// The tone's frequency in the left channel of interleaved stereo samples.
double ToneHz(const std::vector<std::int16_t>& stereo) {
  int rising = 0;
  for (std::size_t i = 2; i < stereo.size(); i += 2) {
    if (stereo[i - 2] < 0 && stereo[i] >= 0) ++rising;
  }
  const double seconds = static_cast<double>(stereo.size() / 2) / kDeviceRate;
  return seconds > 0 ? rising / seconds : 0;
}

class SoundPitchTest : public AudioTest {
 protected:
  ScratchDir dir;
};

TEST_F(SoundPitchTest, AResampledSoundPlaysAtTheFrequencyItIsGiven) {
  // One second of 441 Hz at 22,050 Hz: its own rate is 22,050.
  WriteFile("tone.wav", MakeWav(22050, 1, 22050, 441.0));
  const int original = kit::LoadSoundFile("tone.wav");
  ASSERT_GT(original, 0);
  ASSERT_EQ(kit::SoundFrequency(original), 22050);
  EXPECT_NEAR(ToneHz(kit::SoundSamplesForTesting(original)), 441.0, 3.0);
  const struct {
    int frequency;
    double toneHz, seconds;
  } cases[] = {{44100, 882.0, 0.5}, {11025, 220.5, 2.0}, {33075, 661.5, 2.0 / 3.0}, {22050, 441.0, 1.0}};
  for (const auto& c : cases) {
    const int copy = kit::DuplicateSound(original);
    kit::SetSoundFrequency(copy, c.frequency);
    ASSERT_EQ(kit::SoundFrequency(copy), c.frequency);
    const std::vector<std::int16_t> played = kit::SoundSamplesForTesting(copy);
    EXPECT_NEAR(ToneHz(played), c.toneHz, c.toneHz * 0.01) << "at " << c.frequency << " Hz";
    EXPECT_NEAR(static_cast<double>(played.size() / 2) / kDeviceRate, c.seconds, 0.01) << "at " << c.frequency << " Hz";
    kit::DeleteSound(copy);
  }
}

TEST_F(SoundPitchTest, TheDefeatSoundPlaysAtItsOwnPitch) {
  std::filesystem::create_directories("res/se");
  WriteFile("res/se/charbanish.wav", MakeWav(44100, 1, 44100 / 2, 300.0));
  ASSERT_TRUE(SoundEffects::Load());
  const int loaded = SoundEffects::Sound("charbanish");
  ASSERT_GT(loaded, 0);
  const std::vector<std::int16_t> own = kit::SoundSamplesForTesting(loaded);
  // As a defeated character asks for it: volume 1.5, pitch 1.0, no spread.
  SoundEffects::Play("charbanish", 400, 300, 1.5, 1.0, 0.0);
  SoundEffects::Update();
  ASSERT_EQ(SoundEffects::Requests().size(), 1u);
  const int playing = SoundEffects::Requests()[0].handle;
  EXPECT_EQ(kit::SoundFrequency(playing), 44100);
  const std::vector<std::int16_t> played = kit::SoundSamplesForTesting(playing);
  EXPECT_NEAR(ToneHz(played), 300.0, 3.0);
  EXPECT_EQ(played, own) << "the copy plays the loaded samples themselves";
}

}  // namespace
