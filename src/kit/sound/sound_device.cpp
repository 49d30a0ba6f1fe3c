#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/platform/log.h"
#include "kit/platform/platform.h"
#include "kit/platform/resets.h"
#include "kit/sound/sampled_sound_internal.h"
#include "kit/sound/sound.h"
#include "kit/sound/sound_limiter.h"
#include "kit/sound/sound_room.h"

namespace kit {
namespace internal {
bool audioOpen = false;
}  // namespace internal

using internal::audioOpen;
using internal::FreeAllSounds;
using internal::kBytesPerFrame;
using internal::kDeviceChannels;
using internal::kDeviceRate;

namespace {

constexpr int kBufferFrames = 1024;                  // about 23 ms
constexpr int kFirstChannels = 16;
// The level the whole mix is brought to: the songs with the game's effects
// over them at about -16 LUFS, leaving the peaks room below the ceiling, so
// the limiter only catches the rare pile-up of hits.
constexpr float kMasterLevel = 0.42f;  // -7.5 dB
// The limiter after the mix lets through up to -2.5 dBFS, so that even the
// peaks between samples stay below -1 dB, and recovers over 80 ms.
constexpr float kCeiling = 0.75f;
constexpr float kReleaseSeconds = 0.08f;

bool silent = false;
bool fellBack = false;
bool subsystemStarted = false;

SoundLimiter limiter(kMasterLevel / internal::kMixHeadroom, kCeiling, kReleaseSeconds, kDeviceRate);
bool toldSilent = false;

// The limiter's counts, for the main thread.
std::atomic<long long> mixedFrames{0};
std::atomic<long long> heldDownFrames{0};

// Runs on the audio thread after everything has been mixed.
void LimitMix(void*, Uint8* stream, int length) {
  limiter.Process(reinterpret_cast<std::int16_t*>(stream), length / kBytesPerFrame);
  mixedFrames.store(limiter.framesOut(), std::memory_order_relaxed);
  heldDownFrames.store(limiter.framesHeldDown(), std::memory_order_relaxed);
}

}  // namespace

namespace internal {
void StopSound() { CloseAudioDevice(); }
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
  limiter = SoundLimiter(kMasterLevel / internal::kMixHeadroom, kCeiling, kReleaseSeconds, kDeviceRate);
  mixedFrames = 0;
  heldDownFrames = 0;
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

double LimitedShareOfMix() {
  const long long out = mixedFrames.load(std::memory_order_relaxed);
  const long long held = heldDownFrames.load(std::memory_order_relaxed);
  return out > 0 ? static_cast<double>(held) / static_cast<double>(out) : 0.0;
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith deviceReset{ResetStep::kSettings, [] {
  // The next silent fallback is told again.
  toldSilent = false;
}};
}  // namespace

}  // namespace kit
