#include "kit/sound/sound_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;

// Stereo frames as the mixer leaves them: each sound scaled by the headroom
// and summed, saturating at the 16-bit limits.
std::vector<std::int16_t> Mix(int frames, int sounds, double amplitude, float headroom) {
  std::vector<std::int16_t> out(2 * frames);
  for (int i = 0; i < frames; ++i) {
    double sum = 0;
    for (int s = 0; s < sounds; ++s) {
      sum += amplitude * 32767.0 * headroom * std::sin(2 * std::numbers::pi * (220.0 + 110.0 * s) * i / kRate);
    }
    const auto sample = static_cast<std::int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
    out[2 * i] = out[2 * i + 1] = sample;
  }
  return out;
}

int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
  int peak = 0;
  for (std::size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST(SoundLimiterTest, QuietSoundsComeBackAtTheirOwnLevel) {
  kit::SoundLimiter limiter(4.0f, 0.944f, 0.08f, kRate);
  auto samples = Mix(4410, 1, 0.5, 0.25f);  // one sound at -6 dBFS
  const auto before = samples;
  limiter.Process(samples.data(), 4410);
  // Held back by the lookahead, otherwise only made up.
  const std::size_t delay = 2 * kit::SoundLimiter::delayFrames();
  for (std::size_t i = 0; i < delay; ++i) ASSERT_EQ(samples[i], 0) << i;
  for (std::size_t i = delay; i < samples.size(); ++i) ASSERT_EQ(samples[i], before[i - delay] * 4) << i;
  EXPECT_EQ(limiter.gain(), 1.0f);
  EXPECT_EQ(limiter.framesOut(), 4410);
  EXPECT_EQ(limiter.framesHeldDown(), 0);
}

TEST(SoundLimiterTest, ASumOfLoudSoundsStaysBelowFullScaleAndTheLevelRecovers) {
  kit::SoundLimiter limiter(4.0f, 0.944f, 0.08f, kRate);
  for (int sounds : {2, 4, 8, 16}) {
    auto samples = Mix(kRate / 2, sounds, 1.0, 0.25f);
    limiter.Process(samples.data(), kRate / 2);
    EXPECT_LE(Peak(samples), 30934) << sounds << " sounds";  // -0.5 dBFS
    EXPECT_GT(Peak(samples, samples.size() / 2), 29000) << sounds << " sounds";  // still loud
  }
  // The loud stretches are counted as held down.
  const long long held = limiter.framesHeldDown();
  EXPECT_GT(held, 4 * kRate / 2 - kRate / 10);
  // A second of quiet afterwards: back to the full level within a fraction of it.
  auto quiet = Mix(kRate, 1, 0.1, 0.25f);
  limiter.Process(quiet.data(), kRate);
  EXPECT_GT(limiter.gain(), 0.99f);
  EXPECT_EQ(limiter.framesOut(), 3 * kRate);
  EXPECT_LT(limiter.framesHeldDown() - held, kRate / 2);
}

}  // namespace
