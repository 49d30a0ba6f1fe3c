#pragma once
// Sampled sound. Handles are plain ints: -1 for a failed creation, 0 never valid;
// every operation given an unknown handle does nothing.
#include <string>

namespace kit {

// Opens the audio device (44.1 kHz stereo, low latency). Without a device the
// kit falls back to silence; returns 0 either way, -1 only when even that fails.
int OpenAudioDevice();
void CloseAudioDevice();
bool IsAudioOpen();
// True when nothing can be heard: no device was found, or the dummy driver was chosen.
bool IsAudioSilent();
// The share (0..1) of the frames mixed since the device opened that the
// limiter after the mix turned down: how often the mix is too loud.
double LimitedShareOfMix();

// Loads a WAV or OGG file, decoded in full, remembering its own sample rate.
// `buffers` is how many copies may play at once; the kit grows its mixing
// channels as needed, so it is only a hint. Returns a handle or -1.
// Before decoding, the file's header is checked against limits no sound of a
// game comes near (1000 to 384000 Hz, 1 to 8 channels, under 5 minutes, at
// most 128 MB decoded or read, counted in 64 bits); a file past them, or one
// short of memory, is refused like one that cannot be read.
int LoadSoundFile(const std::string& path, int buffers = 3);
// 0: the default, every sound decoded as it loads. 2: sounds loaded from now
// on keep their file's bytes and are decoded the first time one of their
// copies plays; a file loaded again in this mode is read only once.
void SetSoundCreationMode(int mode);
int SoundCreationMode();
// A private copy that shares the loaded samples: its own pan, volume,
// frequency and playback. Returns a handle or -1.
int DuplicateSound(int handle, int buffers = 3);
// Stops the sound if it plays and frees it. Returns 0, or -1 for an unknown handle.
int DeleteSound(int handle);
// Starts the sound from its beginning in the background (restarting it if it plays).
// Returns 0, or -1 when it cannot be played.
int PlaySound(int handle);
bool IsSoundPlaying(int handle);

// Pan from -10000 (left only) to 10000 (right only): the far channel is
// attenuated by |pan| / 100 decibels. Values outside the range are clamped.
void SetSoundPan(int handle, int pan);
int SoundPan(int handle);
// Volume from 0 (silent) to 255 (full); clamped.
void SetSoundVolume(int handle, int volume);
int SoundVolume(int handle);
// Playback frequency in Hz; a new sound plays at its own sample rate. Setting
// another rate resamples the sound (within an eighth and eight times its own
// rate); 0 or less restores its own rate. SoundFrequency gives -1 for an unknown handle.
int SoundFrequency(int handle);
void SetSoundFrequency(int handle, int hz);
// How many sound handles are alive (loaded sounds and copies).
int LiveSoundCount();

// Holds every sound that is playing where it is, and lets them all carry on.
void PauseSoundChannels();
void ResumeSoundChannels();

// Plays a sound file and returns when it has finished; returns at once when the
// file is missing or unreadable, or when nothing could be heard anyway.
void PlaySoundFileToEnd(const std::string& path);

}  // namespace kit
