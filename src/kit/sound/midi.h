#pragma once
// The MIDI device: Standard MIDI Files registered under ids, played looping
// through one FluidSynth synthesiser with the General MIDI sound font. Songs
// are read and checked whole when registered; the audio thread plays them with
// a bounded amount of work per buffer, and no call here waits on it for longer
// than one buffer's rendering.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Returns 0 when the device is open. Opens the audio device first if nobody
// has; without a sound card the songs play into silence.
int OpenMidiDevice();
// Starts reading the sound font on a thread of its own, so that it is ready,
// or nearly, by the first registration. Needs no device; does nothing when the
// font is already loaded or loading.
void BeginLoadingSoundFont();
// Stops the music and forgets every song. May be called more than once.
void CloseMidiDevice();
// Registers a Standard MIDI File under id, replacing an earlier song of that id.
// Returns 0, or non-zero when the device is closed or the file is missing or
// not a whole, playable Standard MIDI File (see ParseMidiFile). Without a
// sound font, or with one that will not load, songs register and play silent.
int RegisterMidiFile(const std::string& path, int id);
// Plays the song registered under id from its beginning, looping. An id
// without a song does nothing.
void PlayMidi(int id);
// Stops the song, paused or not.
void StopMidi();
// The song holds its place, silent, until resumed; then it goes on from there.
// Starting a song plays it unpaused. Neither does anything without a song.
void PauseMidi();
void ResumeMidi();
bool IsMidiPaused();
// -127 is silence, 0 full level, linear in between; clamped to that range.
void SetMidiMasterVolume(int volume);
int MidiMasterVolume();
// The id of the song playing, or -1.
int PlayingMidiId();

// Where to look for the General MIDI sound font: the file QUILLORB_SOUNDFONT
// names (passed as chosen) when it is set, otherwise Debian's usual places.
std::vector<std::string> SoundFontCandidates(const char* chosen);
// The first candidate that is a regular file, or empty.
std::string FindSoundFont(const std::vector<std::string>& candidates);
// The General MIDI sound font that FluidSynth plays with, chosen at its first
// use; empty when none was found (then one line on standard error says so).
const std::string& SoundFontPath();

}  // namespace kit
