// The system's MIDI synthesiser's logic (kit/sound/synth_winmm.h) driven by
// the sequencer as the audio thread drives it, a block at a time and at
// uneven moments, with a stand-in for winmm and its clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "kit/sound/midi_sequencer.h"
#include "kit/sound/synth_winmm.h"

namespace {

using kit::MidiSequencer;
using kit::SequencedSong;
using kit::internal::MidiOut;
using kit::internal::WinmmSynth;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr int kBlock = 1024;

struct Sent {
  MidiOut::Clock::time_point at;
  std::uint32_t message;
};

// winmm as the synthesiser sees it: every message with the moment it was sent.
class FakeOut final : public MidiOut {
 public:
  FakeOut(MidiOut::Clock::time_point& now, std::vector<Sent>& sent) : now_(now), sent_(sent) {}
  void Send(std::uint32_t message) override { sent_.push_back({now_, message}); }
  Clock::time_point Now() override { return now_; }

 private:
  MidiOut::Clock::time_point& now_;
  std::vector<Sent>& sent_;
};

std::uint8_t Status(std::uint32_t m) { return m & 0xFF; }
std::uint8_t Data1(std::uint32_t m) { return (m >> 8) & 0xFF; }
std::uint8_t Data2(std::uint32_t m) { return (m >> 16) & 0xFF; }
bool IsNote(std::uint32_t m) { return (Status(m) & 0xE0) == 0x80; }  // note on or off

class WinmmSynthTest : public ::testing::Test {
 protected:
  WinmmSynthTest()
      : start(MidiOut::Clock::time_point{} + 1h),
        now(start),
        synth(std::make_unique<FakeOut>(now, sent), kRate, [this] { return master; }, false) {}

  // The audio thread's blocks until the wall clock reaches until, each block
  // asked for as the device drains (sometimes late, and then the next ones
  // sooner); the sender wakes every millisecond between them.
  void PlayUntil(MidiOut::Clock::duration until) {
    std::vector<float> left(kBlock), right(kBlock);
    while (now < start + until) {
      const auto blockDue = start + std::chrono::duration_cast<MidiOut::Clock::duration>(
                                        std::chrono::duration<double>(static_cast<double>(blocks) * kBlock / kRate));
      if (now >= blockDue + lateness) {
        sequencer.Render(synth, left.data(), right.data(), kBlock);
        ++blocks;
        lateness = std::chrono::milliseconds(jitter(random));
      }
      synth.SendDue();
      now += 1ms;
    }
  }

  std::vector<Sent> sent;
  MidiOut::Clock::time_point start;
  MidiOut::Clock::time_point now;
  int master = 0;
  WinmmSynth synth;
  MidiSequencer sequencer;
  long blocks = 0;
  std::mt19937 random{7};
  std::uniform_int_distribution<int> jitter{0, 12};
  MidiOut::Clock::duration lateness{};
};

TEST_F(WinmmSynthTest, EachMessageIsSentWhenItsFrameIsHeardNotWhenItsBlockIsMade) {
  // A short song: notes on three channels at frames that fall anywhere in a block.
  auto song = std::make_shared<SequencedSong>();
  const std::int64_t frames[] = {0, 300, 1023, 1024, 5000, 5001, 22050, 30000, 44099};
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const std::uint8_t channel = static_cast<std::uint8_t>(i % 3);
    song->cues.push_back({frames[i], static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(60 + i), 100});
    song->cues.push_back({frames[i] + 200, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(60 + i), 0});
  }
  std::stable_sort(song->cues.begin(), song->cues.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
  song->lengthFrames = 88200;
  sequencer.Start(song);
  PlayUntil(1500ms);

  std::vector<Sent> notes;
  for (const Sent& s : sent) {
    if (IsNote(s.message)) notes.push_back(s);
  }
  ASSERT_EQ(notes.size(), song->cues.size());
  // The clock starts with the song's first block, heard a latency later.
  const auto heard = start + WinmmSynth::kLatency;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const auto& cue = song->cues[i];
    SCOPED_TRACE(testing::Message() << "cue " << i << " at frame " << cue.frame);
    EXPECT_EQ(notes[i].message, static_cast<std::uint32_t>(cue.status | cue.data1 << 8 | cue.data2 << 16));
    const auto due = heard + std::chrono::duration_cast<MidiOut::Clock::duration>(
                                 std::chrono::duration<double>(static_cast<double>(cue.frame) / kRate));
    EXPECT_GE(notes[i].at, due);
    EXPECT_LE(notes[i].at - due, 2ms);
  }
}

TEST_F(WinmmSynthTest, StartPauseAndTheEndLeaveNothingSounding) {
  auto song = std::make_shared<SequencedSong>();
  song->cues.push_back({0, 0x90, 64, 100});
  song->cues.push_back({0, 0x91, 67, 100});
  song->lengthFrames = 441000;
  sequencer.Start(song);
  PlayUntil(200ms);
  // The start: every channel's notes and controllers reset, programs back to the first.
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    SCOPED_TRACE(testing::Message() << "channel " << int(channel));
    auto has = [&](std::uint8_t status, std::uint8_t data1) {
      for (const Sent& s : sent) {
        if (Status(s.message) == status && Data1(s.message) == data1) return true;
      }
      return false;
    };
    EXPECT_TRUE(has(0xB0 | channel, 123));
    EXPECT_TRUE(has(0xB0 | channel, 121));
    EXPECT_TRUE(has(0xC0 | channel, 0));
  }
  // Paused: every channel falls silent with the next block the audio thread
  // asks for (a block lasts 23 ms and may come 12 ms late), not a latency later.
  sent.clear();
  sequencer.Pause();
  const auto paused = now;
  PlayUntil(400ms);
  int silenced = 0;
  for (const Sent& s : sent) {
    ASSERT_FALSE(IsNote(s.message)) << "a note while paused";
    if ((Status(s.message) & 0xF0) == 0xB0 && Data1(s.message) == 120) {
      ++silenced;
      EXPECT_LE(s.at - paused, 24ms + 12ms + 2ms);
    }
  }
  EXPECT_EQ(silenced, 16);
}

TEST_F(WinmmSynthTest, TheMasterVolumeScalesEveryChannelsVolume) {
  auto song = std::make_shared<SequencedSong>();
  song->cues.push_back({0, 0xB2, 7, 80});  // the song sets channel 2 to 80
  song->cues.push_back({100, 0x92, 60, 100});
  song->lengthFrames = 441000;
  sequencer.Start(song);
  PlayUntil(200ms);
  auto lastVolume = [&](int channel) {
    int volume = -1;
    for (const Sent& s : sent) {
      if (Status(s.message) == (0xB0 | channel) && Data1(s.message) == 7) volume = Data2(s.message);
    }
    return volume;
  };
  EXPECT_EQ(lastVolume(2), 80);  // at full volume, as the song has it
  // Down to a quarter of the level: the controller, heard as its square, at half.
  master = -95;  // (127 - 95) / 127, a quarter
  PlayUntil(300ms);
  EXPECT_NEAR(lastVolume(2), 40, 1);
  EXPECT_NEAR(lastVolume(0), 50, 1);  // a channel the song left at General MIDI's 100
  master = -127;
  PlayUntil(400ms);
  for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(lastVolume(channel), 0) << channel;
}

TEST(WinmmSynthVolumeTest, ChannelVolumeUnderTheMasterVolume) {
  struct Case {
    int song, master, sent;
  };
  const Case cases[] = {{100, 0, 100}, {127, 0, 127}, {100, -127, 0}, {100, -95, 50}, {80, -64, 56}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(kit::internal::ScaledChannelVolume(static_cast<std::uint8_t>(c.song), c.master), c.sent)
        << c.song << " under " << c.master;
  }
}

}  // namespace
