#include "kit/sound/midi_sequencer.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kit::MidiSequencer;
using kit::SequencedSong;

// Records what the sequencer asks of it: each message with the frame it came
// at, resets, notes-off and how many frames were rendered (each rendered
// sample is 1, so silence is easy to tell apart).
class RecordingSynth : public MidiSequencer::Synth {
 public:
  struct Sent {
    long frame;
    int data1;
  };
  void Message(std::uint8_t, std::uint8_t data1, std::uint8_t) override {
    sent.push_back({rendered, data1});
  }
  void Reset() override { ++resets; }
  void NotesOff() override { ++notesOff; }
  void Render(float* left, float* right, int frames) override {
    for (int i = 0; i < frames; ++i) left[i] = right[i] = 1.0f;
    rendered += frames;
  }
  std::vector<Sent> sent;
  long rendered = 0;
  int resets = 0;
  int notesOff = 0;
};

std::shared_ptr<const SequencedSong> Song(std::vector<long> frames, long length) {
  auto song = std::make_shared<SequencedSong>();
  int key = 0;
  for (long frame : frames) song->cues.push_back({frame, 0x90, static_cast<std::uint8_t>(key++ % 128), 100});
  song->lengthFrames = length;
  return song;
}

struct Block {
  std::vector<float> left, right;
  explicit Block(int frames) : left(frames), right(frames) {}
};

void Render(MidiSequencer& sequencer, RecordingSynth& synth, int frames) {
  Block block(frames);
  sequencer.Render(synth, block.left.data(), block.right.data(), frames);
}

TEST(MidiSequencerTest, MessagesComeAtTheirFramesAndTheSongLoops) {
  MidiSequencer sequencer;
  RecordingSynth synth;
  sequencer.Start(Song({0, 100, 250}, 300));
  Render(sequencer, synth, 512);
  Render(sequencer, synth, 512);
  // 1024 frames: the song's 300 frames three times and a bit, notes released at each turn.
  const std::vector<long> expected = {0, 100, 250, 300, 400, 550, 600, 700, 850, 900, 1000};
  ASSERT_EQ(synth.sent.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(synth.sent[i].frame, expected[i]) << i;
  EXPECT_EQ(synth.resets, 1);  // a fresh synthesiser at the start, not at each turn
  EXPECT_EQ(synth.notesOff, 3);
  EXPECT_EQ(sequencer.Position(), 1024 - 900);
}

TEST(MidiSequencerTest, EachBlockDoesBoundedWorkWhateverTheSongHolds) {
  MidiSequencer sequencer;
  RecordingSynth synth;
  // 100,000 notes at once: a block sends its share, the rest follow late.
  sequencer.Start(Song(std::vector<long>(100000, 0), 10 * 44100));
  Render(sequencer, synth, 1024);
  EXPECT_EQ(synth.sent.size(), static_cast<std::size_t>(MidiSequencer::kMaxMessagesPerBlock));
  EXPECT_EQ(synth.rendered, 1024);
  for (int block = 0; block < 200; ++block) Render(sequencer, synth, 1024);
  EXPECT_EQ(synth.sent.size(), 100000u);

  // A song of one frame would loop a thousand times a block; it loops a few.
  sequencer.Start(Song({0}, 1));
  synth = RecordingSynth();
  Render(sequencer, synth, 1024);
  EXPECT_EQ(synth.notesOff, MidiSequencer::kMaxLoopsPerBlock);
  EXPECT_EQ(synth.rendered, 1024);
}

TEST(MidiSequencerTest, PausingHoldsThePlaceAndStoppingSilences) {
  MidiSequencer sequencer;
  RecordingSynth synth;
  Block block(256);
  sequencer.Pause();  // nothing playing: nothing to pause
  EXPECT_FALSE(sequencer.Paused());
  sequencer.Start(Song({0, 300}, 44100));
  Render(sequencer, synth, 256);
  sequencer.Pause();
  EXPECT_TRUE(sequencer.Paused());
  sequencer.Render(synth, block.left.data(), block.right.data(), 256);
  EXPECT_EQ(block.left[0], 0.0f);  // silence, and the synthesiser not run
  EXPECT_EQ(synth.rendered, 256);
  EXPECT_EQ(sequencer.Position(), 256);
  sequencer.Resume();
  Render(sequencer, synth, 256);
  ASSERT_EQ(synth.sent.size(), 2u);
  EXPECT_EQ(synth.sent[1].frame, 300);  // the second note where it belongs in the song
  EXPECT_EQ(sequencer.Position(), 512);

  sequencer.Pause();
  sequencer.Stop();  // stopping while paused stops
  EXPECT_FALSE(sequencer.Playing());
  EXPECT_FALSE(sequencer.Paused());
  sequencer.Render(synth, block.left.data(), block.right.data(), 256);
  EXPECT_EQ(synth.resets, 2);  // every voice cut
  EXPECT_EQ(block.right[255], 0.0f);
  EXPECT_EQ(synth.rendered, 512);
  sequencer.Resume();
  EXPECT_FALSE(sequencer.Playing());
}

TEST(MidiSequencerTest, SongsArePlacedOnTheDevicesFrames) {
  kit::MidiSong song;
  song.events = {{0.0, 0x90, 60, 100}, {0.5, 0x80, 60, 0}, {2.0, 0x80, 61, 0}};
  song.lengthSeconds = 1.0;
  const SequencedSong placed = kit::SequenceSong(song, 44100);
  EXPECT_EQ(placed.lengthFrames, 44100);
  ASSERT_EQ(placed.cues.size(), 3u);
  EXPECT_EQ(placed.cues[1].frame, 22050);
  EXPECT_EQ(placed.cues[2].frame, 44100);  // never past the song's end
  song.lengthSeconds = 1e-9;
  EXPECT_EQ(kit::SequenceSong(song, 44100).lengthFrames, 1);
}

}  // namespace
