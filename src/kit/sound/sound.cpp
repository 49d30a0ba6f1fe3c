#include "kit/sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kit/platform/log.h"
#include "kit/platform/quit_requests.h"
#include "kit/platform/resets.h"
#include "kit/sound/sampled_sound_internal.h"

namespace kit {

using internal::alarmHandle;
using internal::audioOpen;
using internal::Decoded;
using internal::Find;
using internal::Halt;
using internal::kBytesPerFrame;
using internal::kDeviceRate;
using internal::LoadCompressed;
using internal::LoadDecoded;
using internal::NewHandle;
using internal::Playing;
using internal::PointViewAtShared;
using internal::Resample;
using internal::Sound;
using internal::sounds;

namespace {
// The creation mode that keeps a sound compressed until it first plays.
constexpr int kCompressedMode = 2;
int creationMode = 0;
}  // namespace

int LoadSoundFile(const std::string& path, int /*buffers*/) {
  if (!audioOpen) return -1;
  // Short of memory, the sound is left out like one that cannot be read.
  try {
    return creationMode == kCompressedMode ? LoadCompressed(path) : LoadDecoded(path);
  } catch (const std::bad_alloc&) {
    LogFailure("loading " + path, "out of memory");
    return -1;
  }
}

void SetSoundCreationMode(int mode) { creationMode = mode; }
int SoundCreationMode() { return creationMode; }

int DuplicateSound(int handle, int /*buffers*/) {
  const Sound* source = Find(handle);
  if (!source) return -1;
  auto copy = std::make_unique<Sound>();
  copy->samples = source->samples;
  copy->ownRate = source->ownRate;
  copy->frequency = source->ownRate;
  copy->view.volume = MIX_MAX_VOLUME;
  PointViewAtShared(*copy);
  return NewHandle(std::move(copy));
}

int DeleteSound(int handle) {
  auto it = sounds.find(handle);
  if (it == sounds.end()) return -1;
  Halt(*it->second);
  sounds.erase(it);
  return 0;
}

int PlaySound(int handle) {
  Sound* sound = Find(handle);
  if (!sound || !Decoded(*sound)) return -1;
  Halt(*sound);
  int channel = Mix_PlayChannel(-1, &sound->view, 0);
  if (channel < 0) {
    // Every channel is busy: make room for as many sounds as play at once.
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    channel = Mix_PlayChannel(-1, &sound->view, 0);
  }
  if (channel < 0) { LogFailure("playing a sound", Mix_GetError()); return -1; }
  sound->channel = channel;
  ApplyPan(*sound);
  return 0;
}

bool IsSoundPlaying(int handle) {
  const Sound* sound = Find(handle);
  return sound && Playing(*sound);
}

void SetSoundVolume(int handle, int volume) {
  Sound* sound = Find(handle);
  if (!sound) return;
  sound->volume = std::clamp(volume, 0, 255);
  Mix_VolumeChunk(&sound->view, (sound->volume * MIX_MAX_VOLUME + 127) / 255);
}

int SoundVolume(int handle) {
  const Sound* sound = Find(handle);
  return sound ? sound->volume : 0;
}

int SoundFrequency(int handle) {
  const Sound* sound = Find(handle);
  return sound ? sound->frequency : -1;
}

void SetSoundFrequency(int handle, int hz) {
  Sound* sound = Find(handle);
  if (!sound) return;
  const int wanted = hz <= 0 ? sound->ownRate : std::clamp(hz, sound->ownRate / 8, sound->ownRate * 8);
  if (wanted == sound->frequency) return;
  if (!Decoded(*sound)) return;
  Halt(*sound);  // the mixer must not read a buffer that is being replaced
  sound->frequency = wanted;
  if (wanted == sound->ownRate) {
    PointViewAtShared(*sound);
  } else {
    Resample(*sound);
  }
}

int LiveSoundCount() { return static_cast<int>(sounds.size()); }

namespace internal {
bool IsSoundDecoded(int handle) {
  const Sound* sound = Find(handle);
  return sound && sound->samples->chunk != nullptr;
}
void HaltSound(int handle) {
  if (Sound* sound = Find(handle)) Halt(*sound);
}

int PausedSoundCount() { return audioOpen ? Mix_Paused(-1) : 0; }

std::vector<std::uint8_t> SoundPlayedBytes(int handle) {
  const Sound* sound = Find(handle);
  if (!sound || !sound->view.abuf) return {};
  return std::vector<std::uint8_t>(sound->view.abuf, sound->view.abuf + sound->view.alen);
}
}  // namespace internal

void PauseSoundChannels() {
  if (audioOpen) Mix_Pause(-1);
}

void ResumeSoundChannels() {
  if (audioOpen) Mix_Resume(-1);
}


void PlaySoundFileToEnd(const std::string& path) {
  if (IsAudioSilent()) return;
  if (alarmHandle != -1) DeleteSound(alarmHandle);
  alarmHandle = LoadSoundFile(path);
  if (alarmHandle == -1 || PlaySound(alarmHandle) != 0) return;
  const Sound& sound = *Find(alarmHandle);
  // The sound's own length plus a margin: a stalled device must not hang the game.
  const Uint64 lengthMs = static_cast<Uint64>(sound.view.alen) * 1000 / (kDeviceRate * kBytesPerFrame);
  const Uint64 deadline = SDL_GetTicks64() + lengthMs + 2000;
  // A request to end the game cuts the alarm short.
  while (Playing(sound) && SDL_GetTicks64() < deadline && !QuitRequested()) SDL_Delay(5);
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith soundReset{ResetStep::kSettings, [] {
  creationMode = 0;
}};
}  // namespace

}  // namespace kit
