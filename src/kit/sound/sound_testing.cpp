/*
 * Passes the tests' calls straight to the sound room's internal functions and keeps no state of
 * its own.
 */
#include "kit/sound/sound_testing.h"

#include <cstring>

#include "kit/sound/sound_internal.h"

namespace kit {

void SetSoundFontPathForTesting(const std::string& path) { internal::SetSoundFontPath(path); }
int MidiStartCountForTesting() { return internal::MidiStartCount(); }
std::int64_t MidiPositionForTesting() { return internal::MidiPosition(); }
void RenderMidiForTesting(std::int16_t* out, int frames) { internal::RenderMidi(out, frames); }
void HaltSound(int handle) { internal::HaltSound(handle); }
int PausedSoundCount() { return internal::PausedSoundCount(); }
bool IsSoundDecodedForTesting(int handle) { return internal::IsSoundDecoded(handle); }

std::vector<std::int16_t> SoundSamplesForTesting(int handle) {
  const std::vector<std::uint8_t> bytes = internal::SoundPlayedBytes(handle);
  // Rounds down, so an odd last byte is dropped: 7 bytes give 3 samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // Copied because a byte buffer may not be read through a 16-bit pointer; an empty vector's
  // data() may be null, which memcpy must not get.
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

}  // namespace kit
