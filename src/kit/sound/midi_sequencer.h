#pragma once
// Plays a parsed song into a synthesiser, block by block, from the audio
// thread. Every block does a bounded amount of work, whatever the song holds:
// at most kMaxMessagesPerBlock messages and kMaxLoopsPerBlock trips round the
// loop; messages left over are sent, late, in the next blocks.
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/sound/midi_file.h"

namespace kit {

// A song with its messages placed on sample frames at the device's rate.
struct SequencedSong {
  struct Cue {
    std::int64_t frame;
    std::uint8_t status, data1, data2;
  };
  std::vector<Cue> cues;
  std::int64_t lengthFrames = 1;  // at least one frame, so every loop takes time
};

SequencedSong SequenceSong(const MidiSong& song, int rate);

class MidiSequencer {
 public:
  static constexpr int kMaxMessagesPerBlock = 1024;
  static constexpr int kMaxLoopsPerBlock = 4;

  // What the sequencer drives; FluidSynth in the game, a recorder in tests.
  class Synth {
   public:
    virtual ~Synth() = default;
    virtual void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Back to a fresh synthesiser's state: every voice off, controllers and programs reset.
    virtual void Reset() = 0;
    // The song came round: release every note still held.
    virtual void NotesOff() = 0;
    virtual void Render(float* left, float* right, int frames) = 0;
    // The song paused: nothing is rendered until it goes on. A synthesiser that
    // sounds by itself (the system's MIDI device) falls silent now; one that
    // is rendered block by block needs nothing.
    virtual void Silence() {}
  };

  // These only set state; the next Render acts on it in the audio thread.
  void Start(std::shared_ptr<const SequencedSong> song);  // from its beginning
  void Stop();
  void Pause();  // the song holds its place; nothing is rendered meanwhile
  void Resume();
  bool Playing() const { return song_ != nullptr; }
  bool Paused() const { return paused_; }
  std::int64_t Position() const { return position_; }

  // Fills frames of both channels: the song's next frames, or silence.
  void Render(Synth& synth, float* left, float* right, int frames);

 private:
  std::shared_ptr<const SequencedSong> song_;
  std::size_t next_ = 0;       // the next cue to send
  std::int64_t position_ = 0;  // frames into the song
  bool paused_ = false;
  bool resetDue_ = false;  // a start or a stop still to be passed to the synthesiser
  bool sounding_ = false;  // the synthesiser may still make sound
  bool silenced_ = false;  // told of the pause
};

}  // namespace kit
