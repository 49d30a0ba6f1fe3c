// Songs that once froze the game for good: the audio thread spun inside the
// synthesiser's own file player, and the game's thread then waited forever for
// the audio lock. Each must now be refused at registration or play without
// holding the game up. A watchdog turns a hang into a failure.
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
#include <vector>

#include "audio/audio_test_support.h"
#include "kit/sound/midi.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"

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

// A song with about one bit in `rarity` flipped, from a seed.
Bytes FlipBits(Bytes bytes, unsigned seed, int rarity = 1600) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> oneIn(0, rarity - 1);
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
    const int id = ++lastId;
    Watchdog watchdog(name, std::chrono::seconds(10));
    if (kit::RegisterMidiFile(name, id) != 0) {
      kit::PlayMidi(id);
      EXPECT_EQ(kit::PlayingMidiId(), -1) << name;
      return;
    }
    kit::PlayMidi(id);
    EXPECT_EQ(kit::PlayingMidiId(), id) << name;
    std::vector<std::int16_t> second(2 * 44100);  // and a second of it rendered here
    kit::RenderMidiForTesting(second.data(), 44100);
    for (int frame = 0; frame < 15; ++frame) {  // a quarter of a second of game frames
      kit::PlaySound(hit);
      kit::SetSoundPan(hit, frame * 500);
      kit::SetMidiMasterVolume(-13 - frame);
      kit::PauseForTesting(16);
    }
    kit::StopMidi();
    EXPECT_EQ(kit::PlayingMidiId(), -1) << name;
  }

  audio_test::ScratchDir dir;
  int lastId = 0;
};

// A song of one empty track lasts no time: it is whole, and loops at once
// while the game goes on.
TEST_F(MidiDamagedSongTest, ASongWithOneEmptyTrackPlaysWithoutHoldingTheGameUp) {
  const Bytes song = Header(1) + Track("");
  PlayAlongside("empty_track.mid", song);
  EXPECT_EQ(kit::RegisterMidiFile("empty_track.mid", 2), 0);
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
  // Lighter damage, about eight bits, leaves some songs that still read and play.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    PlayAlongside("boss_grazed_" + std::to_string(seed) + ".mid", FlipBits(boss, seed, 20000));
  }
}

TEST_F(MidiDamagedSongTest, OddButReadableSongsPlayWithoutHoldingTheGameUp) {
  const Bytes note("\x00\x90\x3C\x64", 4);
  Bytes crowd;  // 5,000 notes at once in a song one tick long
  for (int i = 0; i < 5000; ++i) crowd += Bytes{'\x00', '\x90', static_cast<char>(i % 128), '\x40'};
  crowd += Bytes("\x01\x80\x3C\x00", 4);
  const Bytes hours = note + Bytes("\x81\x80\x80\x00\x80\x3C\x00", 7);  // 2^21 ticks: three hours
  const Bytes fast = Bytes("\x00\xFF\x51\x03\x00\x00\x01", 7) + note +
                     Bytes("\x60\x80\x3C\x00", 4);  // a microsecond a beat
  PlayAlongside("crowd.mid", Header(1) + Track(crowd));
  PlayAlongside("hours.mid", Header(1) + Track(hours));
  PlayAlongside("fast.mid", Header(1) + Track(fast));
  for (const char* name : {"crowd.mid", "hours.mid", "fast.mid"}) {
    EXPECT_EQ(kit::RegisterMidiFile(name, 100), 0) << name;
  }
}

}  // namespace
