#pragma once
// The MIDI device: Standard MIDI Files registered under ids, played looping
// through FluidSynth with the General MIDI sound font.
#include <string>

namespace kit {

// Returns 0 when the device is open. Opens the audio device first if nobody
// has; without a sound card the songs play into silence.
int OpenMidiDevice();
// Stops the music and forgets every song. May be called more than once.
void CloseMidiDevice();
// Registers a Standard MIDI File under id, replacing an earlier song of that id.
// Returns 0, or non-zero when the device is closed, the sound font is missing,
// or the file is missing, truncated or not a Standard MIDI File.
int RegisterMidiFile(const std::string& path, int id);
// Plays the song registered under id from its beginning, looping. An id
// without a song does nothing.
void PlayMidi(int id);
void StopMidi();
// -127 is silence, 0 full level, linear in between; clamped to that range.
void SetMidiMasterVolume(int volume);
int MidiMasterVolume();
// The id of the song playing, or -1.
int PlayingMidiId();

// The General MIDI sound font that FluidSynth plays with.
const std::string& SoundFontPath();
// Tests point the device at another font (a missing one, say); empty restores ours.
void SetSoundFontPathForTesting(const std::string& path);
// How many times a song was started from its beginning.
int MidiStartCountForTesting();

}  // namespace kit
