/*
 * Raises each stereo frame by the make-up gain, then lowers it by a gain kept from call to call,
 * so one buffer carries on where the last ended.
 */
#include "kit/sound_limiter.h"

#include <algorithm>
#include <cmath>

namespace kit {

// After releaseSeconds with nothing over the ceiling, about 63% (1 - 1/e) of the lost gain is
// back.
SoundLimiter::SoundLimiter(float makeUp, float ceiling, float releaseSeconds, int rate)
    : makeUp_(makeUp),
      ceiling_(ceiling * 32768.0f),
      recovery_(1.0f - std::exp(-1.0f / (releaseSeconds * static_cast<float>(rate)))) {}

void SoundLimiter::Process(std::int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    std::int16_t* frame = samples + 2 * i;
    const float left = frame[0] * makeUp_;
    const float right = frame[1] * makeUp_;
    const float peak = std::max(std::abs(left), std::abs(right));
    const float fits = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    // A drop lands in the same frame, a peak of twice the ceiling giving 0.5 at once; a rise never
    // passes what fits.
    gain_ = fits < gain_ ? fits : gain_ + (fits - gain_) * recovery_;
    frame[0] = static_cast<std::int16_t>(std::lrint(left * gain_));
    frame[1] = static_cast<std::int16_t>(std::lrint(right * gain_));
  }
}

}  // namespace kit
