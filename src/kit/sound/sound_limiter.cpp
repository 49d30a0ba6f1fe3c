#include "kit/sound/sound_limiter.h"

#include <algorithm>
#include <cmath>

namespace kit {

SoundLimiter::SoundLimiter(float makeUp, float ceiling, float releaseSeconds, int rate)
    : makeUp_(makeUp),
      ceiling_(ceiling * 32768.0f),
      recovery_(1.0f - std::exp(-1.0f / (releaseSeconds * static_cast<float>(rate)))),
      delayed_(2 * kLookahead, 0.0f),
      needed_(kLookahead, 1.0f),
      windowMin_(kLookahead, 1.0f) {}

// Frame n goes out kLookahead - 1 frames later, scaled by the average, over
// the last kLookahead frames, of the least gain needed in the kLookahead
// frames before each. Every one of those minima covers the frame going out,
// so the average never exceeds the gain it needs, and it moves smoothly.
void SoundLimiter::Process(std::int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    const auto slot = static_cast<std::size_t>(frame_ % kLookahead);
    const auto oldest = static_cast<std::size_t>((frame_ + 1) % kLookahead);
    const float left = samples[2 * i] * makeUp_;
    const float right = samples[2 * i + 1] * makeUp_;
    const float peak = std::max(std::abs(left), std::abs(right));
    const float needed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    held_ += (needed < 1.0f) - (needed_[slot] < 1.0f);
    needed_[slot] = needed;
    // Mostly nothing nears the ceiling: then there is no window to search.
    const float least = held_ == 0 ? 1.0f : *std::min_element(needed_.begin(), needed_.end());
    windowSum_ += least - windowMin_[slot];
    windowMin_[slot] = least;
    const float target = std::min(1.0f, static_cast<float>(windowSum_ / kLookahead));
    gain_ = target < gain_ ? target : gain_ + (target - gain_) * recovery_;
    delayed_[2 * slot] = left;
    delayed_[2 * slot + 1] = right;
    heldDown_ += gain_ < kHeldDown;
    samples[2 * i] = static_cast<std::int16_t>(std::lrint(delayed_[2 * oldest] * gain_));
    samples[2 * i + 1] = static_cast<std::int16_t>(std::lrint(delayed_[2 * oldest + 1] * gain_));
    ++frame_;
  }
}

}  // namespace kit
