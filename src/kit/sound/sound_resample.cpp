/*
 * Points a sound's view at the bytes the mixer plays: the samples shared with its copies, or a
 * private buffer resampled by linear interpolation for another frequency.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/sound/sampled_sound_internal.h"

namespace kit::internal {

void PointViewAtShared(Sound& sound) {
  sound.resampled.clear();
  sound.resampled.shrink_to_fit();
  // A null abuf marks the sound as undecoded, which Decoded() tests before it plays.
  const Mix_Chunk* chunk = sound.samples->chunk;  // none while still compressed
  sound.view.abuf = chunk ? chunk->abuf : nullptr;
  sound.view.alen = chunk ? chunk->alen : 0;
}

void Resample(Sound& sound) {
  const auto* source = reinterpret_cast<const std::int16_t*>(sound.samples->chunk->abuf);
  const std::size_t sourceFrames = sound.samples->chunk->alen / kBytesPerFrame;
  // Source frames advanced per output frame: 44100 over an own rate of 22050 gives 2, so 1000
  // frames become 500.
  const double step = static_cast<double>(sound.frequency) / sound.ownRate;
  const auto frames = static_cast<std::size_t>(static_cast<double>(sourceFrames) / step);
  // Holds at least one silent frame, so the view never gets an empty buffer.
  sound.resampled.assign(std::max<std::size_t>(frames, 1) * kBytesPerFrame, 0);
  auto* out = reinterpret_cast<std::int16_t*>(sound.resampled.data());
  for (std::size_t i = 0; i < frames && sourceFrames > 0; ++i) {
    const double position = static_cast<double>(i) * step;
    const std::size_t a = std::min(static_cast<std::size_t>(position), sourceFrames - 1);
    // The last frame has no successor and blends with itself instead of reading past the end.
    const std::size_t b = std::min(a + 1, sourceFrames - 1);
    const double t = position - static_cast<double>(a);
    for (int c = 0; c < kDeviceChannels; ++c) {
      const double va = source[a * kDeviceChannels + c];
      const double vb = source[b * kDeviceChannels + c];
      out[i * kDeviceChannels + c] = static_cast<std::int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  sound.view.abuf = sound.resampled.data();
  sound.view.alen = static_cast<Uint32>(sound.resampled.size());
}

}  // namespace kit::internal
