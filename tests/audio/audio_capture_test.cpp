// Plays the game's own assets into SDL's disk audio driver (a raw file of
// 44.1 kHz signed 16-bit stereo, written in real time) and measures what was
// written: the stage music must be heard, and hits must lean toward their side.
// Set QUILLORB_CAPTURE_DIR to keep the raw files for listening or for sox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <cstring>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/midi_device.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

struct Levels {
  double leftRms = 0, rightRms = 0;
  int leftPeak = 0, rightPeak = 0;
};

// Levels of the frames between two byte offsets of a raw capture.
Levels Measure(const std::vector<char>& bytes, std::size_t from, std::size_t to) {
  Levels levels;
  from = from / 4 * 4;
  to = std::min(to, bytes.size()) / 4 * 4;
  if (to <= from) return levels;
  const std::size_t frames = (to - from) / 4;
  double left = 0, right = 0;
  for (std::size_t at = from; at < to; at += 4) {
    std::int16_t l, r;
    std::memcpy(&l, &bytes[at], 2);
    std::memcpy(&r, &bytes[at + 2], 2);
    left += double(l) * l;
    right += double(r) * r;
    levels.leftPeak = std::max(levels.leftPeak, std::abs(int(l)));
    levels.rightPeak = std::max(levels.rightPeak, std::abs(int(r)));
  }
  levels.leftRms = std::sqrt(left / double(frames));
  levels.rightRms = std::sqrt(right / double(frames));
  return levels;
}

std::ostream& operator<<(std::ostream& out, const Levels& l) {
  return out << "left rms " << l.leftRms << " peak " << l.leftPeak << ", right rms " << l.rightRms
             << " peak " << l.rightPeak;
}

// One game frame of audio: the updates the main loop makes, then 1/60 s.
void Frames(int count) {
  for (int i = 0; i < count; ++i) {
    MusicPlayer::Update();
    SoundEffects::Update();
    kit::PauseForTesting(16);
  }
}

void Hits(double x) {
  for (int hit = 0; hit < 3; ++hit) {
    SoundEffects::Play("ballhit", x, 300, 1.0, 1.0, 0.0);
    Frames(20);
  }
  for (int i = 0; i < 600 && !SoundEffects::Requests().empty(); ++i) Frames(1);
}

class AudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = QUILLORB_SOURCE_DIR;
    for (const char* asset : {"res/bgm/list.ini", "res/se/ballhit.wav"}) {
      if (!fs::exists(source / asset)) GTEST_SKIP() << "no " << asset;
    }
    previous = fs::current_path();
    fs::current_path(source);
    const char* keep = std::getenv("QUILLORB_CAPTURE_DIR");
    const fs::path outDir = keep ? fs::path(keep) : scratch.path();
    fs::create_directories(outDir);
    raw = outDir / "capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    kit::WindowSettings settings;
    ASSERT_EQ(kit::Start(settings), 0);
    kit::ForceWindowActive(1);
    kit::OpenAudioDevice();
    if (kit::AudioDriverForTesting() != "disk") GTEST_SKIP() << "no disk audio driver";
    // The game's own audio start-up.
    MidiDevice::Instance().OpenDevice();
    MusicPlayer::LoadBgmList();
    MusicPlayer::LoadMeList();
    SoundEffects::Load();
  }
  void TearDown() override {
    MidiDevice::Instance().CloseDevice();
    MidiDevice::Release();
    kit::ForceWindowActive(-1);
    kit::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!previous.empty()) fs::current_path(previous);
  }

  // Bytes written so far; the driver writes in real time.
  std::size_t Written() const {
    std::error_code error;
    const auto size = fs::file_size(raw, error);
    return error ? 0 : static_cast<std::size_t>(size);
  }

  audio_test::ScratchDir scratch;
  fs::path previous;
  fs::path raw;
};

TEST_F(AudioCaptureTest, StageMusicIsHeardAndHitsLeanTowardTheirSide) {
  // Three phases, each measured from the bytes written during it: hits on the
  // left, hits on the right, then the stage music alone.
  Frames(10);
  const std::size_t leftStart = Written();
  Hits(400 - 440);
  const std::size_t rightStart = Written();
  Hits(400 + 440);
  const std::size_t musicStart = Written();
  ASSERT_TRUE(MusicPlayer::PlayByName("green01"));
  Frames(180);
  MusicPlayer::Stop();
  const std::size_t musicEnd = Written();
  kit::CloseAudioDevice();  // flushes the file

  std::ifstream file(raw, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  const Levels left = Measure(bytes, leftStart, rightStart);
  const Levels right = Measure(bytes, rightStart, musicStart);
  const Levels music = Measure(bytes, musicStart, musicEnd);
  auto seconds = [](std::size_t at) { return double(at) / (44100 * 4); };
  std::cout << "phases at " << seconds(leftStart) << " s, " << seconds(rightStart) << " s, "
            << seconds(musicStart) << " s, " << seconds(musicEnd) << " s\n";
  std::cout << "hits left:  " << left << "\nhits right: " << right << "\nmusic:      " << music
            << "\n";

  // A hit 440 pixels off centre is panned 44.45 dB toward its side.
  EXPECT_GT(left.leftPeak, 1000);
  EXPECT_GT(right.rightPeak, 1000);
  EXPECT_GT(left.leftRms, 20 * left.rightRms);
  EXPECT_GT(right.rightRms, 20 * right.leftRms);
  // The music at the focused level is plainly audible on both sides (above -40 dBFS).
  EXPECT_GT(music.leftRms, 330);
  EXPECT_GT(music.rightRms, 330);
}

TEST_F(AudioCaptureTest, APileOfLoudSoundsOnTheBossSongNeverReachesFullScale) {
  // Eight full-scale tones at the top volume, all at once, over the loudest song.
  const fs::path tonePath = scratch.path() / "loud.wav";
  audio_test::WriteFile(tonePath, audio_test::MakeWav(44100, 1, 44100, 330.0, 1.0));
  const int tone = kit::LoadSoundFile(tonePath.string());
  ASSERT_NE(tone, -1);
  Frames(10);
  const std::size_t start = Written();
  ASSERT_TRUE(MusicPlayer::PlayByName("boss01"));
  for (int copy = 0; copy < 8; ++copy) {
    const int handle = kit::DuplicateSound(tone);
    kit::SetSoundVolume(handle, 255);
    kit::PlaySound(handle);
  }
  Frames(60);
  MusicPlayer::Stop();
  const std::size_t end = Written();
  kit::CloseAudioDevice();

  std::ifstream file(raw, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  const Levels pile = Measure(bytes, start, end);
  std::cout << "loud pile: " << pile << "\n";
  EXPECT_LT(std::max(pile.leftPeak, pile.rightPeak), 32767);
  EXPECT_GT(std::min(pile.leftPeak, pile.rightPeak), 24000);  // held at the -2.5 dBFS ceiling, not muted
}

}  // namespace
