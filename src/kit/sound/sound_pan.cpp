/*
 * Keeps each sound's pan and turns it into left and right levels on the mixer channel the sound
 * owns.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/sound/sampled_sound_internal.h"
#include "kit/sound/sound.h"

namespace kit {
namespace internal {

void ApplyPan(const Sound& sound) {
  // The channel may since have passed to another sound, whose panning must stay untouched.
  if (!OwnsChannel(sound)) return;
  // Pan counts hundredths of a decibel: 4000 is 40 dB, a gain of 0.01, so far becomes 3.
  const double gain = std::pow(10.0, -(std::abs(sound.pan) / 100.0) / 20.0);
  const auto far = static_cast<Uint8>(std::lround(255.0 * gain));
  const Uint8 left = sound.pan > 0 ? far : 255;
  const Uint8 right = sound.pan < 0 ? far : 255;
  Mix_SetPanning(sound.channel, left, right);
}

}  // namespace internal

using internal::ApplyPan;
using internal::Find;
using internal::Sound;

void SetSoundPan(int handle, int pan) {
  Sound* sound = Find(handle);
  if (!sound) return;
  sound->pan = std::clamp(pan, -10000, 10000);
  ApplyPan(*sound);
}

int SoundPan(int handle) {
  const Sound* sound = Find(handle);
  return sound ? sound->pan : 0;
}

}  // namespace kit
