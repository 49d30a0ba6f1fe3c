// Songs that once froze the game for good: the audio thread spun inside the
// synthesiser's own file player, and the game's thread then waited forever for
// the audio lock. Each must now be refused at registration or play without
// holding the game up. A watchdog turns a hang into a failure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "audio/audio_test_support.h"
#include "kit/midi.h"
#include "kit/sound.h"

namespace {

using audio_test::Bytes;
using audio_test::PutBe;

// Ends the process with a message unless disarmed within the given time.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit)
      : thread_([this, what = std::move(what), limit] {
          std::unique_lock<std::mutex> hold(lock_);
          if (!done_.wait_for(hold, limit, [this] { return disarmed_; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lld s\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      disarmed_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool disarmed_ = false;
  std::thread thread_;
};

Bytes ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

Bytes Header(int tracks) {
  Bytes out = "MThd";
  PutBe(out, 6, 4);
  PutBe(out, 1, 2);
  PutBe(out, static_cast<std::uint32_t>(tracks), 2);
  PutBe(out, 96, 2);
  return out;
}

Bytes Track(const Bytes& events) {
  Bytes out = "MTrk";
  PutBe(out, static_cast<std::uint32_t>(events.size() + 4), 4);
  return out + events + Bytes("\x00\xFF\x2F\x00", 4);
}

// The stage song with about one bit in 1,600 flipped, from a seed.
Bytes FlipBits(Bytes bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> oneIn(0, 1599);
  for (char& byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      if (oneIn(random) == 0) byte = static_cast<char>(byte ^ (1 << bit));
    }
  }
  return bytes;
}

class MidiDamagedSongTest : public audio_test::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    ASSERT_EQ(kit::OpenMidiDevice(), 0);
  }

  // Registers the song and, if it is taken, plays it while the game's thread
  // goes on with what used to wait on the audio lock: panning a sound,
  // changing the music's volume, stopping the music.
  void PlayAlongside(const std::string& name, const Bytes& bytes) {
    audio_test::WriteFile(name, bytes);
    audio_test::WriteFile("hit.wav", audio_test::MakeWav(44100, 1, 4410));
    const int hit = kit::LoadSoundFile("hit.wav");
    Watchdog watchdog(name, std::chrono::seconds(10));
    if (kit::RegisterMidiFile(name, 1) != 0) {
      kit::PlayMidi(1);
      EXPECT_EQ(kit::PlayingMidiId(), -1) << name;
      return;
    }
    kit::PlayMidi(1);
    EXPECT_EQ(kit::PlayingMidiId(), 1) << name;
    for (int frame = 0; frame < 15; ++frame) {  // a quarter of a second of game frames
      kit::PlaySound(hit);
      kit::SetSoundPan(hit, frame * 500);
      kit::SetMidiMasterVolume(-13 - frame);
      SDL_Delay(16);
    }
    kit::StopMidi();
    EXPECT_EQ(kit::PlayingMidiId(), -1) << name;
  }

  audio_test::ScratchDir dir;
};

TEST_F(MidiDamagedSongTest, ASongWithOneEmptyTrackIsRefused) {
  const Bytes song = Header(1) + Track("");
  PlayAlongside("empty_track.mid", song);
  EXPECT_NE(kit::RegisterMidiFile("empty_track.mid", 2), 0);
}

TEST_F(MidiDamagedSongTest, AHeaderClaiming65535TracksIsRefused) {
  const Bytes song = Header(65535) + Track(Bytes("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8));
  PlayAlongside("many_tracks.mid", song);
  EXPECT_NE(kit::RegisterMidiFile("many_tracks.mid", 2), 0);
}

TEST_F(MidiDamagedSongTest, TheBossSongWithFlippedBitsNeverHoldsTheGameUp) {
  const std::string source = std::string(QUILLORB_SOURCE_DIR) + "/res/bgm/boss01.mid";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no " << source;
  const Bytes boss = ReadAll(source);
  for (unsigned seed = 1; seed <= 8; ++seed) {
    PlayAlongside("boss_flipped_" + std::to_string(seed) + ".mid", FlipBits(boss, seed));
  }
}

}  // namespace
