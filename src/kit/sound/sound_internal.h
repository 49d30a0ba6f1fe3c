#pragma once
// Shared between the sound room's own modules only (src/kit/sound).
#include <cstdint>
#include <string>
#include <vector>

namespace kit::internal {

// The device's format: signed 16-bit stereo at this rate.
inline constexpr int kAudioRate = 44100;
// Every sound and the music are mixed this far below their level, so the
// mixer's 16-bit sum has room for loud moments; the limiter after the mix
// brings the level back and keeps the sum below full scale.
inline constexpr float kMixHeadroom = 0.25f;

// The MIDI songs must go before the mixer closes; the sound module calls this.
void ReleaseMidiSongs();

// What the tests look at and switch (kit/sound/sound_testing.h).
// Points the device at another font; empty makes the next use look again.
void SetSoundFontPath(const std::string& path);
int MidiStartCount();
std::int64_t MidiPosition();
void RenderMidi(std::int16_t* out, int frames);
void HaltSound(int handle);
int PausedSoundCount();
bool IsSoundDecoded(int handle);
// The bytes the mixer plays for a sound (signed 16-bit stereo at the device's
// rate): the shared samples, or the resampled ones; empty for an unknown handle.
std::vector<std::uint8_t> SoundPlayedBytes(int handle);

}  // namespace kit::internal
