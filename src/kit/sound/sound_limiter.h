#pragma once
// The last step of the mix: brings the sum back from the headroom it was mixed
// at and keeps it below full scale. Quiet passages pass unchanged; before a
// peak that would go over the ceiling, the level glides down just enough to
// fit (the sound is held back a little over a millisecond so the limiter sees
// the peak coming), then recovers smoothly. Peaks are held down, never clipped.
#include <cstdint>
#include <vector>

namespace kit {

class SoundLimiter {
 public:
  static constexpr int kLookahead = 64;  // frames: 1.45 ms at 44.1 kHz
  static constexpr float kHeldDown = 0.9886f;  // -0.1 dB

  // makeUp: the gain that undoes the headroom; ceiling: the highest level let
  // through, as a fraction of full scale; release: seconds to recover.
  SoundLimiter(float makeUp, float ceiling, float releaseSeconds, int rate);
  // Interleaved signed 16-bit stereo, in place, delayed by delayFrames();
  // both channels share one gain.
  void Process(std::int16_t* samples, int frames);
  static constexpr int delayFrames() { return kLookahead - 1; }
  float gain() const { return gain_; }
  // Frames let out so far, and how many of them the limiter turned down by
  // more than a tenth of a decibel (the tail of a recovery is not counted).
  long long framesOut() const { return frame_; }
  long long framesHeldDown() const { return heldDown_; }

 private:
  float makeUp_;
  float ceiling_;   // in sample units
  float recovery_;  // the share of the way back up made each frame
  float gain_ = 1.0f;
  long long frame_ = 0;              // frames taken in so far
  long long heldDown_ = 0;           // frames let out below the made-up level
  std::vector<float> delayed_;       // the last kLookahead frames, made up, interleaved
  std::vector<float> needed_;        // the gain each of those frames needs to fit
  std::vector<float> windowMin_;     // the least needed gain over each frame's window
  double windowSum_ = kLookahead;    // the sum of windowMin_
  int held_ = 0;                     // how many of needed_ are below 1
};

}  // namespace kit
