/*
 * Places a song's messages on sample frames, then plays them by alternating between sending due
 * messages and rendering up to the next cue, the song's end or the block's end. The position and
 * next cue carry over between blocks. Start and Stop rewind and mark a reset, which the next
 * Render performs first.
 */
#include "kit/sound/midi_sequencer.h"

#include <algorithm>
#include <cmath>

namespace kit {

SequencedSong SequenceSong(const MidiSong& song, int rate) {
  SequencedSong out;
  out.lengthFrames = std::max<std::int64_t>(1, std::llround(song.lengthSeconds * rate));
  out.cues.reserve(song.events.size());
  for (const MidiEvent& event : song.events) {
    // Rounded to the nearest frame: at 44100 Hz, 0.5 s becomes 22050. The cap keeps a last message
    // reachable before the loop.
    const std::int64_t frame = std::min<std::int64_t>(std::llround(event.seconds * rate), out.lengthFrames);
    out.cues.push_back({frame, event.status, event.data1, event.data2});
  }
  return out;
}

void MidiSequencer::Start(std::shared_ptr<const SequencedSong> song) {
  song_ = std::move(song);
  next_ = 0;
  position_ = 0;
  paused_ = false;
  resetDue_ = true;
}

void MidiSequencer::Stop() {
  song_.reset();
  next_ = 0;
  position_ = 0;
  paused_ = false;
  resetDue_ = true;
}

void MidiSequencer::Pause() {
  if (song_) paused_ = true;
}

void MidiSequencer::Resume() { paused_ = false; }

void MidiSequencer::Render(Synth& synth, float* left, float* right, int frames) {
  if (resetDue_) {
    synth.Reset();
    resetDue_ = false;
    // After a stop this turns false, so later blocks are plain silence.
    sounding_ = song_ != nullptr;
  }
  if (!song_ || paused_ || !sounding_) {
    // Stopped, the synthesiser has been silenced and need not run; paused, it
    // must not run, so every voice resumes where it was.
    if (paused_ && song_ && sounding_ && !silenced_) synth.Silence();
    silenced_ = paused_;
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return;
  }
  const SequencedSong& song = *song_;
  int budget = kMaxMessagesPerBlock;
  int loops = 0;
  int done = 0;
  while (done < frames) {
    while (budget > 0 && next_ < song.cues.size() && song.cues[next_].frame <= position_) {
      const auto& cue = song.cues[next_++];
      synth.Message(cue.status, cue.data1, cue.data2);
      --budget;
    }
    // With the loops spent, the position runs past the end: a one-frame song from its start in a
    // 512-frame block renders five single frames, then 507 at once.
    if (position_ >= song.lengthFrames && loops < kMaxLoopsPerBlock) {
      // The end: round to the beginning. Messages the budget left unsent are dropped.
      ++loops;
      synth.NotesOff();
      position_ = 0;
      next_ = 0;
      continue;
    }
    std::int64_t until = position_ + (frames - done);
    if (position_ < song.lengthFrames) until = std::min(until, song.lengthFrames);
    // Once the budget is spent, overdue cues must not cut the stretch short.
    if (budget > 0 && next_ < song.cues.size()) until = std::min(until, song.cues[next_].frame);
    const int count = static_cast<int>(std::max<std::int64_t>(until - position_, 1));
    synth.Render(left + done, right + done, count);
    done += count;
    position_ += count;
  }
}

}  // namespace kit
