#pragma once
// What the tests look at and switch in the sound room. Part of the kit's test
// support (kit/test_support.h), a library only the tests link.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Points the MIDI device at another font (a missing one, say); empty makes
// the next use look for one again.
void SetSoundFontPathForTesting(const std::string& path);
// How many times a song was started from its beginning since the device was last closed.
int MidiStartCountForTesting();
// How far the song playing has got, in frames at the device's rate.
std::int64_t MidiPositionForTesting();
// Renders the music's next frames (signed 16-bit stereo) as the audio thread
// would, so tests can drive the player without waiting for the device.
void RenderMidiForTesting(std::int16_t* out, int frames);
// Stops a sound where it is.
void HaltSound(int handle);
// How many sounds are held by a pause.
int PausedSoundCount();
// Whether a sound's samples are decoded yet (a compressed one waits for its
// first play). False for an unknown handle.
bool IsSoundDecodedForTesting(int handle);
// The samples the mixer plays for a sound, left and right in turn, at the
// device's rate: after a change of frequency, the resampled ones.
std::vector<std::int16_t> SoundSamplesForTesting(int handle);

}  // namespace kit
