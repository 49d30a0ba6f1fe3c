// Placeholder until the MIDI module lands.
#include "kit/midi.h"

namespace kit {
int OpenMidiDevice() { return 0; }
void CloseMidiDevice() {}
int RegisterMidiFile(const std::string&, int) { return -1; }
void PlayMidi(int) {}
void StopMidi() {}
void SetMidiMasterVolume(int) {}
}  // namespace kit
