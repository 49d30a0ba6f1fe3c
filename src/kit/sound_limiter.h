#pragma once
// The last step of the mix: brings the sum back from the headroom it was mixed
// at and keeps it below full scale. Quiet passages pass unchanged; when the sum
// would go over the ceiling, the level drops at once just enough to fit and
// recovers smoothly, so peaks are held down rather than clipped.
#include <cstdint>

namespace kit {

class SoundLimiter {
 public:
  // makeUp: the gain that undoes the headroom; ceiling: the highest level let
  // through, as a fraction of full scale; release: seconds to recover.
  SoundLimiter(float makeUp, float ceiling, float releaseSeconds, int rate);
  // Interleaved signed 16-bit stereo, in place; both channels share one gain.
  void Process(std::int16_t* samples, int frames);
  float gain() const { return gain_; }

 private:
  float makeUp_;
  float ceiling_;  // in sample units
  float recovery_;  // the share of the way back to full gain made each frame
  float gain_ = 1.0f;
};

}  // namespace kit
