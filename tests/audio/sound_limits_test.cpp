// Sounds and music effects whose headers ask for more than any game's sound
// holds (a day at 1000 Hz, one sample a second, nine channels, half a
// gigabyte of decoded samples, an hour of music) are refused before they are
// decoded, with the loader's "▽OOPS▽" line, and the game goes on. Music
// effects stay compressed until they play, and a file named by many lines is
// read once. A watchdog ends a case that decodes for minutes instead.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>

#include "audio/audio_test_support.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "kit/platform/log.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"
#include "support/watchdog.h"

namespace {

using audio_test::AudioTest;
using audio_test::Bytes;
using audio_test::MakeWav;
using audio_test::OggEndingAt;
using audio_test::ReadBytes;
using audio_test::WavHeader;
using audio_test::ScratchDir;
using audio_test::WriteFile;

bool Logged(const std::string& line) {
  const auto& log = kit::CapturedLog();
  return std::find(log.begin(), log.end(), line) != log.end();
}

class SoundLimitsTest : public AudioTest {
 protected:
  ScratchDir dir;
};

TEST_F(SoundLimitsTest, SoundsPastTheLimitsAreRefusedBeforeDecoding) {
  const Watchdog watchdog(60, "a sound past the limits was decoded");
  // 8-bit mono at 1000 Hz, 5,965,233 samples: over a gigabyte once decoded.
  WriteFile("res/se/slow.wav", WavHeader(1, 1, 1000, 8, 5965233) + Bytes(5965233, '\x80'));
  WriteFile("res/se/onehertz.wav", WavHeader(1, 1, 1, 16, 2000) + Bytes(2000, '\0'));
  WriteFile("res/se/ninechannels.wav", WavHeader(1, 9, 44100, 16, 9 * 2 * 441) + Bytes(9 * 2 * 441, '\0'));
  // ADPCM at 384 kHz in 8 channels: 100 MB of file, 400 MB decoded.
  WriteFile("res/se/adpcm.wav", WavHeader(0x11, 8, 384000, 4, 100u << 20));
  std::filesystem::resize_file("res/se/adpcm.wav", (100u << 20) + 44);
  WriteFile("res/se/fine.wav", MakeWav(44100, 2, 4410));
  ASSERT_TRUE(SoundEffects::Load());
  for (const char* name : {"slow", "onehertz", "ninechannels", "adpcm"}) {
    EXPECT_EQ(SoundEffects::Sound(name), -1) << name;
    EXPECT_TRUE(Logged(std::string("▽OOPS▽ SE: ") + name + " を読み込めない！\n")) << name;
  }
  EXPECT_GT(SoundEffects::Sound("fine"), 0);
  EXPECT_TRUE(Logged("kit: refusing ./res/se/slow.wav: longer than 300 seconds\n"));
  EXPECT_TRUE(Logged("kit: refusing ./res/se/onehertz.wav: 1 Hz\n"));
  EXPECT_TRUE(Logged("kit: refusing ./res/se/ninechannels.wav: 9 channels\n"));
  EXPECT_TRUE(Logged("kit: refusing ./res/se/adpcm.wav: it would decode to 400 MB\n"));
}

// The limit on a sound's length to the frame: 300 s is a sound, one frame
// more is refused (at 1000 Hz, 8-bit mono, so each file is small).
TEST_F(SoundLimitsTest, ASoundOfThreeHundredSecondsLoadsAndOneFrameMoreIsRefused) {
  const Watchdog watchdog(60, "a sound at the length limit");
  const struct {
    const char* name;
    std::uint32_t frames;
    bool loads;
  } cases[] = {{"under.wav", 300'000 - 1, true}, {"limit.wav", 300'000, true}, {"over.wav", 300'001, false}};
  for (const auto& c : cases) {
    WriteFile(c.name, WavHeader(1, 1, 1000, 8, c.frames) + Bytes(c.frames, '\x80'));
    const int sound = kit::LoadSoundFile(c.name);
    EXPECT_EQ(sound > 0, c.loads) << c.name;
    EXPECT_EQ(Logged(std::string("kit: refusing ") + c.name + ": longer than 300 seconds\n"), !c.loads) << c.name;
    if (sound > 0) kit::DeleteSound(sound);
  }
}

TEST_F(SoundLimitsTest, AnHourLongMusicEffectIsRefusedAndAShortOneKept) {
  WriteFile("res/me/list.ini", "1\thour\r\n2\tshort\r\n");
  WriteFile("res/me/hour.ogg", OggEndingAt(22050ull * 3600));
  WriteFile("res/me/short.ogg", OggEndingAt(1103));
  ASSERT_TRUE(MusicPlayer::LoadMeList());
  EXPECT_EQ(MusicPlayer::MeSound(1), -1);
  EXPECT_TRUE(Logged("▽OOPS▽ ME: ./res/me/hour.ogg を読み込めない！\n"));
  EXPECT_NE(MusicPlayer::MeSound(2), -1);
  EXPECT_EQ(kit::PlaySound(MusicPlayer::MeSound(2)), 0);
}

TEST_F(SoundLimitsTest, MusicEffectsStayCompressedUntilPlayedAndEachFileIsReadOnce) {
  const Watchdog watchdog(120, "10,000 music effect lines");
  Bytes list;
  for (int line = 0; line < 10000; ++line) list += std::to_string(line % 256) + "\tjingle\r\n";
  WriteFile("res/me/list.ini", list);
  const Bytes good = ReadBytes(audio_test::FixturePath("tone22050.ogg"));
  WriteFile("res/me/jingle.ogg", good);
  ASSERT_TRUE(MusicPlayer::LoadMeList());
  EXPECT_EQ(kit::LiveSoundCount(), 256);
  const int first = MusicPlayer::MeSound(0);
  ASSERT_GT(first, 0);
  EXPECT_FALSE(kit::IsSoundDecodedForTesting(first));

  // The file spoilt in place, its size and time kept: a second load in the
  // same mode still plays what was read the first time.
  struct stat before {};
  ASSERT_EQ(stat("res/me/jingle.ogg", &before), 0);
  WriteFile("res/me/jingle.ogg", Bytes(good.size(), 'x'));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "res/me/jingle.ogg", times, 0), 0);
  kit::SetSoundCreationMode(2);
  const int again = kit::LoadSoundFile("res/me/jingle.ogg");
  kit::SetSoundCreationMode(0);
  ASSERT_GT(again, 0);
  EXPECT_EQ(kit::PlaySound(again), 0);
  EXPECT_TRUE(kit::IsSoundDecodedForTesting(again));
  EXPECT_TRUE(kit::IsSoundDecodedForTesting(first)) << "decoded once for every sound of the file";
  EXPECT_EQ(kit::SoundFrequency(again), 22050);
}

}  // namespace
