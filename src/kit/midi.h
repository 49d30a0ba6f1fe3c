#pragma once
// The MIDI device: Standard MIDI Files registered under ids, played looping
// through the General MIDI sound font.
#include <string>

namespace kit {

// Returns 0 when the device is open.
int OpenMidiDevice();
// May be called more than once.
void CloseMidiDevice();
// Registers a Standard MIDI File under id. Returns 0, or non-zero when the file
// is missing or not a valid MIDI file (or there is no sound font).
int RegisterMidiFile(const std::string& path, int id);
// Plays the song registered under id from its beginning, looping.
void PlayMidi(int id);
void StopMidi();
// -127 is silence, 0 full level, linear in between.
void SetMidiMasterVolume(int volume);

}  // namespace kit
