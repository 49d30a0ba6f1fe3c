#include "kit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "kit/internal.h"
#include "kit/log.h"
#include "kit/platform.h"
#include "kit/regular_file.h"
#include "kit/sound_limiter.h"

namespace kit {
namespace {

constexpr int kDeviceRate = internal::kAudioRate;
constexpr int kDeviceChannels = 2;
constexpr int kBytesPerFrame = 2 * kDeviceChannels;  // signed 16-bit stereo
constexpr int kBufferFrames = 1024;                  // about 23 ms
constexpr int kFirstChannels = 16;
// The limiter after the mix lets through up to -0.5 dBFS and recovers over 80 ms.
constexpr float kCeiling = 0.944f;
constexpr float kReleaseSeconds = 0.08f;

// Decoded samples in the device's format at the sound's natural pitch,
// shared by a loaded sound and all its copies.
struct Samples {
  Mix_Chunk* chunk = nullptr;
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

bool audioOpen = false;
bool silent = false;
bool fellBack = false;
bool subsystemStarted = false;
int creationMode = 0;
int nextHandle = 1;
int alarmHandle = -1;
std::map<int, std::unique_ptr<Sound>> sounds;
SoundLimiter limiter(1.0f / internal::kMixHeadroom, kCeiling, kReleaseSeconds, kDeviceRate);
bool toldSilent = false;

// Runs on the audio thread after everything has been mixed.
void LimitMix(void*, Uint8* stream, int length) {
  limiter.Process(reinterpret_cast<std::int16_t*>(stream), length / kBytesPerFrame);
}

// Every loaded sound keeps the mix's headroom in its own samples, so its
// volume keeps the mixer's full 0..128 steps.
void LeaveHeadroom(Mix_Chunk& chunk) {
  auto* samples = reinterpret_cast<std::int16_t*>(chunk.abuf);
  for (std::size_t i = 0; i < chunk.alen / 2; ++i) {
    samples[i] = static_cast<std::int16_t>(std::lrint(samples[i] * internal::kMixHeadroom));
  }
}

Sound* Find(int handle) {
  auto it = sounds.find(handle);
  return it == sounds.end() ? nullptr : it->second.get();
}

bool OwnsChannel(const Sound& sound) {
  return sound.channel >= 0 && Mix_GetChunk(sound.channel) == &sound.view;
}

bool Playing(const Sound& sound) { return OwnsChannel(sound) && Mix_Playing(sound.channel) != 0; }

void Halt(Sound& sound) {
  if (OwnsChannel(sound)) Mix_HaltChannel(sound.channel);
  sound.channel = -1;
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The sample rate the file was recorded at, read from its header; 0 when unknown.
int NativeRate(const std::vector<std::uint8_t>& data) {
  const std::size_t size = data.size();
  if (size >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
      std::memcmp(data.data() + 8, "WAVE", 4) == 0) {
    std::size_t pos = 12;
    while (pos + 8 <= size) {
      const std::uint32_t length = ReadLe32(data.data() + pos + 4);
      if (std::memcmp(data.data() + pos, "fmt ", 4) == 0) {
        if (length < 16 || pos + 8 + 8 > size) return 0;
        return static_cast<int>(ReadLe32(data.data() + pos + 8 + 4));
      }
      if (length > size) return 0;
      pos += 8 + length + (length & 1);
    }
    return 0;
  }
  if (size >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) {
    // The Vorbis identification header: type 1, "vorbis", version, channels, rate.
    static constexpr std::string_view kIdent("\x01vorbis", 7);
    const std::size_t limit = std::min<std::size_t>(size, 4096);
    auto begin = data.begin(), end = data.begin() + static_cast<std::ptrdiff_t>(limit);
    auto found = std::search(begin, end, kIdent.begin(), kIdent.end());
    const auto at = static_cast<std::size_t>(found - data.begin());
    if (found != end && at + 16 <= size) return static_cast<int>(ReadLe32(data.data() + at + 12));
  }
  return 0;
}

// The file's bytes; empty for a missing, unreadable or special file (a
// directory, a pipe), which must neither throw nor block.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  return ReadRegularFile(path, std::uintmax_t{1} << 30).value_or(std::vector<std::uint8_t>{});
}

void PointViewAtShared(Sound& sound) {
  sound.resampled.clear();
  sound.resampled.shrink_to_fit();
  sound.view.abuf = sound.samples->chunk->abuf;
  sound.view.alen = sound.samples->chunk->alen;
}

// Plays the shared samples at frequency / ownRate of their natural speed by
// linear interpolation into the sound's own buffer.
void Resample(Sound& sound) {
  const auto* source = reinterpret_cast<const std::int16_t*>(sound.samples->chunk->abuf);
  const std::size_t sourceFrames = sound.samples->chunk->alen / kBytesPerFrame;
  const double step = static_cast<double>(sound.frequency) / sound.ownRate;
  const auto frames = static_cast<std::size_t>(static_cast<double>(sourceFrames) / step);
  sound.resampled.assign(std::max<std::size_t>(frames, 1) * kBytesPerFrame, 0);
  auto* out = reinterpret_cast<std::int16_t*>(sound.resampled.data());
  for (std::size_t i = 0; i < frames && sourceFrames > 0; ++i) {
    const double position = static_cast<double>(i) * step;
    const std::size_t a = std::min(static_cast<std::size_t>(position), sourceFrames - 1);
    const std::size_t b = std::min(a + 1, sourceFrames - 1);
    const double t = position - static_cast<double>(a);
    for (int c = 0; c < kDeviceChannels; ++c) {
      const double va = source[a * kDeviceChannels + c];
      const double vb = source[b * kDeviceChannels + c];
      out[i * kDeviceChannels + c] = static_cast<std::int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  sound.view.abuf = sound.resampled.data();
  sound.view.alen = static_cast<Uint32>(sound.resampled.size());
}

void ApplyPan(const Sound& sound) {
  if (!OwnsChannel(sound)) return;
  const double gain = std::pow(10.0, -(std::abs(sound.pan) / 100.0) / 20.0);
  const auto far = static_cast<Uint8>(std::lround(255.0 * gain));
  const Uint8 left = sound.pan > 0 ? far : 255;
  const Uint8 right = sound.pan < 0 ? far : 255;
  Mix_SetPanning(sound.channel, left, right);
}

int NewHandle(std::unique_ptr<Sound> sound) {
  const int handle = nextHandle++;
  sounds.emplace(handle, std::move(sound));
  return handle;
}

void FreeAllSounds() {
  for (auto& [handle, sound] : sounds) Halt(*sound);
  sounds.clear();
  alarmHandle = -1;
}

}  // namespace

namespace internal {
void StopSound() { CloseAudioDevice(); }
void ForgetSilentNotice() { toldSilent = false; }
}  // namespace internal

int OpenAudioDevice() {
  if (audioOpen) return 0;
  auto open = [] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      LogFailure("starting SDL's audio", SDL_GetError());
      return false;
    }
    subsystemStarted = true;
    if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kBufferFrames, nullptr, 0) ==
        0) {
      return true;
    }
    LogFailure("opening the audio device", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    return false;
  };
  bool opened = false;
  {
    internal::QuietSoundCardProbe quiet;
    opened = open();
  }
  if (!opened) {
    // No sound card (a server, a container): play into nothing rather than fail.
    // Override: the environment variable of the same name would win over a plain hint.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    opened = open();
    silent = opened;
    fellBack = true;
    if (opened && !toldSilent) {
      std::fputs("no audio device: running silent\n", stderr);
      toldSilent = true;
    }
  }
  if (!opened) return -1;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) silent = true;
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kFirstChannels);
  limiter = SoundLimiter(1.0f / internal::kMixHeadroom, kCeiling, kReleaseSeconds, kDeviceRate);
  Mix_SetPostMix(LimitMix, nullptr);
  audioOpen = true;
  return 0;
}

void CloseAudioDevice() {
  if (!audioOpen && !subsystemStarted) return;
  if (audioOpen) {
    Mix_HaltChannel(-1);
    internal::ReleaseMidiSongs();
    FreeAllSounds();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (fellBack) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the next opening looks for a device again
  fellBack = false;
  audioOpen = false;
  silent = false;
  subsystemStarted = false;
}

bool IsAudioOpen() { return audioOpen; }
bool IsAudioSilent() { return !audioOpen || silent; }

int LoadSoundFile(const std::string& path, int /*buffers*/) {
  if (!audioOpen) return -1;
  const std::vector<std::uint8_t> data = ReadWholeFile(path);
  if (data.empty()) {
    LogFailure("reading " + path, "missing, empty, or not a regular file");
    return -1;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!rw) { LogFailure("reading " + path, SDL_GetError()); return -1; }
  // Closed here rather than by the mixer, which forgets to on some of its failures.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  if (!chunk) LogFailure("decoding " + path, Mix_GetError());
  SDL_RWclose(rw);
  if (!chunk) return -1;
  if (chunk->alen < kBytesPerFrame) {
    LogFailure("decoding " + path, "not a single sample in it");
    Mix_FreeChunk(chunk);
    return -1;
  }
  LeaveHeadroom(*chunk);
  auto sound = std::make_unique<Sound>();
  sound->samples = std::make_shared<Samples>();
  sound->samples->chunk = chunk;
  const int rate = NativeRate(data);
  sound->ownRate = rate >= 1000 && rate <= 768000 ? rate : kDeviceRate;
  sound->frequency = sound->ownRate;
  sound->view.volume = MIX_MAX_VOLUME;
  PointViewAtShared(*sound);
  return NewHandle(std::move(sound));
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
  if (!sound) return -1;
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

void HaltSound(int handle) {
  if (Sound* sound = Find(handle)) Halt(*sound);
}

bool IsSoundPlaying(int handle) {
  const Sound* sound = Find(handle);
  return sound && Playing(*sound);
}

void SetSoundPan(int handle, int pan) {
  Sound* sound = Find(handle);
  if (!sound) return;
  sound->pan = std::clamp(pan, -10000, 10000);
  ApplyPan(*sound);
}

int SoundPan(int handle) {
  const Sound* sound = Find(handle);
  return sound ? sound->pan : 0;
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
  Halt(*sound);  // the mixer must not read a buffer that is being replaced
  sound->frequency = wanted;
  if (wanted == sound->ownRate) {
    PointViewAtShared(*sound);
  } else {
    Resample(*sound);
  }
}

int LiveSoundCount() { return static_cast<int>(sounds.size()); }

void PauseSoundChannels() {
  if (audioOpen) Mix_Pause(-1);
}

void ResumeSoundChannels() {
  if (audioOpen) Mix_Resume(-1);
}

int PausedSoundCount() { return audioOpen ? Mix_Paused(-1) : 0; }

void PlaySoundFileToEnd(const std::string& path) {
  if (IsAudioSilent()) return;
  if (alarmHandle != -1) DeleteSound(alarmHandle);
  alarmHandle = LoadSoundFile(path);
  if (alarmHandle == -1 || PlaySound(alarmHandle) != 0) return;
  const Sound& sound = *Find(alarmHandle);
  // The sound's own length plus a margin: a stalled device must not hang the game.
  const Uint64 lengthMs = static_cast<Uint64>(sound.view.alen) * 1000 / (kDeviceRate * kBytesPerFrame);
  const Uint64 deadline = SDL_GetTicks64() + lengthMs + 2000;
  while (Playing(sound) && SDL_GetTicks64() < deadline) SDL_Delay(5);
}

}  // namespace kit
