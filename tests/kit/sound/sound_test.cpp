/*
 * Exercises the sound calls from opening a device to deleting the last handle. The device tests
 * start the kit themselves, to choose the driver or leave the device closed; the SoundTest ones
 * build on the shared audio fixture. Most write a small wave file into a scratch folder, load it
 * to get a handle, and then act on that handle or on copies of it. Because sounds play in real
 * time, their lengths are chosen to be still running, or already over, when they are asked about.
 */
#include "kit/sound/sound.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "kit/platform/log.h"
#include "kit/test_support.h"

namespace {

using audio_test::AudioTest;
using audio_test::MakeWav;
using audio_test::ScratchDir;
using audio_test::WriteFile;

// Waits for a sound to end; the dummy device plays in real time. The bound
// only keeps a broken mixer from hanging the test.
bool WaitUntilSilent(int handle) {
  // Up to 2000 waits of 5 ms, about ten seconds. Asking once more afterwards tells a sound that
  // ended from a wait that ran out.
  for (int i = 0; i < 2000 && kit::IsSoundPlaying(handle); ++i) kit::PauseForTesting(5);
  return !kit::IsSoundPlaying(handle);
}

class SoundTest : public AudioTest {};

TEST(SoundDeviceTest, WithoutAnyDeviceFallsBackToSilence) {
  // Set before the session starts, so that the driver is already chosen when the audio device is
  // opened.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  audio_test::KitSession kit;
  ASSERT_TRUE(kit.started());
  EXPECT_EQ(kit::OpenAudioDevice(), 0);
  EXPECT_TRUE(kit::IsAudioOpen());
  EXPECT_TRUE(kit::IsAudioSilent());
  ScratchDir dir;
  WriteFile("beep.wav", MakeWav(44100, 1, 4410));
  // Running silent is not an error to callers: sounds still get handles, and playing them reports
  // success.
  const int sound = kit::LoadSoundFile("beep.wav");
  EXPECT_NE(sound, -1);
  EXPECT_EQ(kit::PlaySound(sound), 0);
  kit::PlaySoundFileToEnd("beep.wav");  // returns at once: nobody could hear it
}

// Without a sound card the player is told once, in one line, and the sound
// library's own complaints stay out of stderr.
TEST(SoundDeviceTest, WithoutASoundCardOneLineSaysSoAndNothingElse) {
  // Naming the driver keeps SDL from trying others, so a machine without a card has to take the
  // fallback.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  audio_test::KitSession kit;
  ASSERT_TRUE(kit.started());
  kit::SetLogFileEnabled(false);  // as the game runs: only the notice reaches the player
  testing::internal::CaptureStderr();
  EXPECT_EQ(kit::OpenAudioDevice(), 0);
  // Asked while the device is open, before the close and second opening below.
  const bool silent = kit::IsAudioSilent();
  kit::CloseAudioDevice();
  EXPECT_EQ(kit::OpenAudioDevice(), 0);  // a second fallback is not told again
  const std::string said = testing::internal::GetCapturedStderr();
  // The skip returns from the test, so it comes only after the capture has ended; otherwise stderr
  // would stay captured.
  if (!silent) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(said, "no audio device: running silent\n");
}

// The kit runs but OpenAudioDevice is never called: loading gives -1, and playing to the end and
// closing simply return.
TEST(SoundDeviceTest, WithoutOpeningTheDeviceNothingLoadsAndNothingBreaks) {
  audio_test::KitSession kit;
  ASSERT_TRUE(kit.started());
  ScratchDir dir;
  WriteFile("beep.wav", MakeWav(44100, 1, 4410));
  EXPECT_EQ(kit::LoadSoundFile("beep.wav"), -1);
  kit::PlaySoundFileToEnd("beep.wav");
  kit::CloseAudioDevice();
}

TEST_F(SoundTest, RemembersEachFilesOwnSampleRate) {
  ScratchDir dir;
  WriteFile("low.wav", MakeWav(22050, 1, 2205));
  WriteFile("high.wav", MakeWav(48000, 2, 4800));
  // The rate reported is the file's own: two files open on the same device give 22050 and 48000.
  EXPECT_EQ(kit::SoundFrequency(kit::LoadSoundFile("low.wav")), 22050);
  EXPECT_EQ(kit::SoundFrequency(kit::LoadSoundFile("high.wav")), 48000);
  EXPECT_EQ(kit::SoundFrequency(kit::LoadSoundFile(audio_test::FixturePath("tone22050.ogg"))),
            22050);
}

TEST_F(SoundTest, BrokenFilesFailToLoadWithoutHarm) {
  ScratchDir dir;
  const std::string wav = MakeWav(44100, 1, 4410);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cuts fall at the wave file's seams: 44 bytes are all of the headers and no samples, 12
  // bytes only the outer RIFF header. The PNG bytes hold zeros, hence the explicit length of 16.
  const std::vector<Case> cases = {
      {"empty.wav", ""},
      {"header_only.wav", wav.substr(0, 44)},
      {"riff_only.wav", wav.substr(0, 12)},
      {"text.wav", "this is not a sound at all\r\n"},
      {"png.wav", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"truncated.ogg", [] {
         std::string ogg(4096, '\0');
         std::ifstream(audio_test::FixturePath("tone22050.ogg"), std::ios::binary).read(ogg.data(), 200);
         return ogg.substr(0, 200);
       }()},
  };
  for (const auto& c : cases) {
    WriteFile(c.name, c.bytes);
    EXPECT_EQ(kit::LoadSoundFile(c.name), -1) << c.name;
  }
  EXPECT_EQ(kit::LoadSoundFile("missing.wav"), -1);
  // A folder fails like a missing file, whether given as the current one or under a sound's name.
  EXPECT_EQ(kit::LoadSoundFile("."), -1);
  std::filesystem::create_directory("folder.wav");
  EXPECT_EQ(kit::LoadSoundFile("folder.wav"), -1);
  // No failed load may leave a handle behind.
  EXPECT_EQ(kit::LiveSoundCount(), 0);
}

TEST_F(SoundTest, UnknownHandlesAreIgnored) {
  // Nothing is loaded, so none of these is a handle. -1 is also what a failed load returns, so a
  // caller may pass that on unchecked to any of these calls.
  for (int handle : {-1, 0, 12345}) {
    EXPECT_EQ(kit::DuplicateSound(handle), -1);
    EXPECT_EQ(kit::PlaySound(handle), -1);
    EXPECT_FALSE(kit::IsSoundPlaying(handle));
    EXPECT_EQ(kit::SoundFrequency(handle), -1);
    kit::SetSoundPan(handle, 100);
    kit::SetSoundVolume(handle, 100);
    kit::SetSoundFrequency(handle, 100);
    kit::HaltSound(handle);
    EXPECT_EQ(kit::DeleteSound(handle), -1);
  }
}

TEST_F(SoundTest, CopiesShareSamplesButKeepTheirOwnSettings) {
  ScratchDir dir;
  WriteFile("beep.wav", MakeWav(22050, 1, 22050));
  const int original = kit::LoadSoundFile("beep.wav");
  const int copy = kit::DuplicateSound(original);
  ASSERT_NE(copy, -1);
  EXPECT_NE(copy, original);
  kit::SetSoundPan(copy, -2500);
  kit::SetSoundVolume(copy, 64);
  kit::SetSoundFrequency(copy, 44100);
  // The copy was changed, and the original still has the values a loaded sound begins with:
  // centred pan, full volume and the file's rate.
  EXPECT_EQ(kit::SoundPan(original), 0);
  EXPECT_EQ(kit::SoundVolume(original), 255);
  EXPECT_EQ(kit::SoundFrequency(original), 22050);
  EXPECT_EQ(kit::SoundFrequency(copy), 44100);
  // The copy outlives the sound it was made from.
  EXPECT_EQ(kit::DeleteSound(original), 0);
  // The shared samples must live as long as any handle uses them, not just as long as the sound
  // that loaded them.
  EXPECT_EQ(kit::PlaySound(copy), 0);
  EXPECT_TRUE(kit::IsSoundPlaying(copy));
  EXPECT_EQ(kit::DeleteSound(copy), 0);
  EXPECT_EQ(kit::LiveSoundCount(), 0);
}

TEST_F(SoundTest, PanVolumeAndFrequencyAreKeptInRange) {
  ScratchDir dir;
  WriteFile("beep.wav", MakeWav(44100, 1, 441));
  const int sound = kit::LoadSoundFile("beep.wav");
  struct Case {
    int set, pan, volume;
  };
  // One number goes to both settings to show their different ranges: 300 is a valid pan but is cut
  // to 255 as a volume, and -1 is a valid pan but becomes 0.
  for (const Case& c : {Case{20000, 10000, 255}, Case{-20000, -10000, 0}, Case{300, 300, 255},
                        Case{-1, -1, 0}}) {
    kit::SetSoundPan(sound, c.set);
    kit::SetSoundVolume(sound, c.set);
    EXPECT_EQ(kit::SoundPan(sound), c.pan) << c.set;
    EXPECT_EQ(kit::SoundVolume(sound), c.volume) << c.set;
  }
  kit::SetSoundFrequency(sound, 1);
  // The rate is held between an eighth and eight times the file's own: here 5512, as the
  // whole-number division drops the half, and 352800.
  EXPECT_EQ(kit::SoundFrequency(sound), 44100 / 8);
  kit::SetSoundFrequency(sound, 10'000'000);
  EXPECT_EQ(kit::SoundFrequency(sound), 44100 * 8);
  // Zero is not clamped to the lowest rate; it brings back the file's own.
  kit::SetSoundFrequency(sound, 0);
  EXPECT_EQ(kit::SoundFrequency(sound), 44100);
}

TEST_F(SoundTest, ASoundPlaysToItsEndAndCanBeStartedAgain) {
  ScratchDir dir;
  WriteFile("blip.wav", MakeWav(44100, 2, 13230));  // 0.3 s: still playing when first asked
  const int sound = kit::LoadSoundFile("blip.wav");
  EXPECT_FALSE(kit::IsSoundPlaying(sound));
  ASSERT_EQ(kit::PlaySound(sound), 0);
  EXPECT_TRUE(kit::IsSoundPlaying(sound));
  EXPECT_TRUE(WaitUntilSilent(sound));
  ASSERT_EQ(kit::PlaySound(sound), 0);
  EXPECT_TRUE(kit::IsSoundPlaying(sound));
  // Halting takes effect at once, with no wait before the next question.
  kit::HaltSound(sound);
  EXPECT_FALSE(kit::IsSoundPlaying(sound));
}

TEST_F(SoundTest, AResampledCopyPlaysToItsEnd) {
  ScratchDir dir;
  WriteFile("blip.wav", MakeWav(22050, 1, 1102));
  const int copy = kit::DuplicateSound(kit::LoadSoundFile("blip.wav"));
  // One and a half times the file's rate, so the 1102 frames last about 33 ms instead of 50.
  kit::SetSoundFrequency(copy, 33075);
  ASSERT_EQ(kit::PlaySound(copy), 0);
  EXPECT_TRUE(WaitUntilSilent(copy));
}

TEST_F(SoundTest, EveryCopyPlaysAtOnceBeyondTheFirstChannels) {
  ScratchDir dir;
  WriteFile("long.wav", MakeWav(44100, 1, 44100 * 5));
  const int sound = kit::LoadSoundFile("long.wav");
  std::vector<int> copies;
  // Each handle is started once, so forty at a time need forty handles. At five seconds the first
  // is still sounding when the last is checked.
  for (int i = 0; i < 40; ++i) copies.push_back(kit::DuplicateSound(sound));
  for (int copy : copies) ASSERT_EQ(kit::PlaySound(copy), 0);
  for (int copy : copies) EXPECT_TRUE(kit::IsSoundPlaying(copy));
  // Deleting a playing copy stops it and leaves the others alone.
  EXPECT_EQ(kit::DeleteSound(copies.front()), 0);
  // The last copy, started long after the deleted one, must not have lost its place.
  EXPECT_TRUE(kit::IsSoundPlaying(copies.back()));
}

TEST_F(SoundTest, PlayingAFileToItsEndReturnsForMissingFilesAndTheDummyDevice) {
  ScratchDir dir;
  WriteFile("alarm.wav", MakeWav(44100, 1, 44100 * 60));  // a minute, were it waited for
  kit::PlaySoundFileToEnd("missing.wav");
  kit::PlaySoundFileToEnd("alarm.wav");
  // The dummy device counts as silent, which is why the minute-long file was not waited for.
  EXPECT_TRUE(kit::IsAudioSilent());
}

}  // namespace
