#pragma once
// Sampled sound. Handles are plain ints: -1 for a failed creation.
#include <string>

namespace kit {

// Opens the audio device (44.1 kHz stereo, low latency). Without a device the
// kit falls back to silence; returns 0 either way, -1 only when even that fails.
int OpenAudioDevice();
void CloseAudioDevice();

// Plays a sound file and returns when it has finished; a missing file returns at once.
void PlaySoundFileToEnd(const std::string& path);

}  // namespace kit
