/*
 * Checks that paused sound channels neither move on nor end, and that they play to their end once
 * resumed. Time passes for real here, so a sound's length is weighed against the pauses.
 */
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"

namespace {

using audio_test::AudioTest;
using audio_test::MakeWav;
using audio_test::ScratchDir;
using audio_test::WriteFile;

class PauseSoundTest : public AudioTest {};

TEST_F(PauseSoundTest, HeldSoundsWaitPastTheirLengthAndThenPlayOnToTheirEnd) {
  ScratchDir dir;
  WriteFile("blip.wav", MakeWav(44100, 1, 13230));  // 0.3 s
  const int first = kit::LoadSoundFile("blip.wav");
  const int second = kit::DuplicateSound(first);
  ASSERT_EQ(kit::PlaySound(first), 0);
  ASSERT_EQ(kit::PlaySound(second), 0);
  kit::PauseSoundChannels();
  // The original and its copy each count as a held sound.
  EXPECT_EQ(kit::PausedSoundCount(), 2);
  kit::PauseForTesting(600);  // twice the sound's length: a held sound does not move on
  EXPECT_TRUE(kit::IsSoundPlaying(first));
  EXPECT_TRUE(kit::IsSoundPlaying(second));

  kit::ResumeSoundChannels();
  EXPECT_EQ(kit::PausedSoundCount(), 0);
  // Bounded at 2000 waits of 5 ms, about ten seconds, in case the sound never ends.
  for (int i = 0; i < 2000 && kit::IsSoundPlaying(first); ++i) kit::PauseForTesting(5);
  EXPECT_FALSE(kit::IsSoundPlaying(first));
}

TEST(PauseSoundDeviceTest, PausingWithoutAnAudioDeviceDoesNothing) {
  kit::PauseSoundChannels();
  kit::ResumeSoundChannels();
  EXPECT_EQ(kit::PausedSoundCount(), 0);
}

}  // namespace
