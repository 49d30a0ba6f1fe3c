#pragma once
// The sampled sounds as the sound room's files share them: the device's
// format, the samples a loaded sound shares with its copies, each sound's own
// settings and the table of handles, and what each file does for the others
// (sound_limits.cpp reads a file within the limits, sound_handles.cpp keeps
// the table and decodes, sound_resample.cpp changes a sound's speed,
// sound_pan.cpp its pan, sound_device.cpp opens the device; sound.cpp is the
// kit's sound operations).
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/platform/files.h"
#include "kit/sound/sound_internal.h"

namespace kit::internal {

constexpr int kDeviceRate = internal::kAudioRate;
constexpr int kDeviceChannels = 2;
constexpr int kBytesPerFrame = 2 * kDeviceChannels;  // signed 16-bit stereo

// The rates a sound may have, checked in its header with the other limits
// (sound_limits.cpp).
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;

// Decoded samples in the device's format at the sound's natural pitch,
// shared by a loaded sound and all its copies.
// A music effect loaded while the creation mode asks for compressed sounds
// keeps its file's bytes instead, and is decoded the first time it plays.
struct Samples {
  Mix_Chunk* chunk = nullptr;
  std::vector<std::uint8_t> compressed;  // until decoded
  std::string path;                      // for the log
  bool decodeFailed = false;
  Samples() = default;
  Samples(const Samples&) = delete;
  Samples& operator=(const Samples&) = delete;
  ~Samples() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

struct Sound {
  std::shared_ptr<Samples> samples;
  int ownRate = kDeviceRate;
  int frequency = kDeviceRate;
  std::vector<Uint8> resampled;  // used only while frequency differs from ownRate
  Mix_Chunk view{};              // what the mixer plays: the shared or the resampled samples
  int channel = -1;
  int pan = 0;
  int volume = 255;
};

extern bool audioOpen;
extern int alarmHandle;  // the alarm PlaySoundFileToEnd plays, or -1
extern std::map<int, std::unique_ptr<Sound>> sounds;

// sound_limits.cpp: what a sound file's header says it holds.
struct SoundShape {
  int rate = 0;
  int channels = 0;
  std::uint64_t frames = 0;
  std::uint64_t sourceBytes = 0;  // the samples decoded in the file's own format
};
// The file's bytes once its header passed the limits; nothing (and the log
// says why) for a missing, special, refused or unreadable file.
std::optional<std::vector<std::uint8_t>> ReadSoundFile(const std::string& path, SoundShape& shape,
                                                       FileIdentity* info);

// sound_handles.cpp
Sound* Find(int handle);
bool OwnsChannel(const Sound& sound);
bool Playing(const Sound& sound);
void Halt(Sound& sound);
int NewHandle(std::unique_ptr<Sound> sound);
// A compressed sound's samples, decoded now if no copy of it has played yet;
// false when they cannot be.
bool Decoded(Sound& sound);
void FreeAllSounds();
int LoadCompressed(const std::string& path);
int LoadDecoded(const std::string& path);

// sound_resample.cpp
void PointViewAtShared(Sound& sound);
// Plays the shared samples at frequency / ownRate of their natural speed by
// linear interpolation into the sound's own buffer.
void Resample(Sound& sound);

// sound_pan.cpp
void ApplyPan(const Sound& sound);

}  // namespace kit::internal
