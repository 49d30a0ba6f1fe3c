#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "kit/platform/files.h"
#include "kit/platform/log.h"
#include "kit/sound/sampled_sound_internal.h"

namespace kit::internal {

std::map<int, std::unique_ptr<Sound>> sounds;
int alarmHandle = -1;

namespace {
int nextHandle = 1;
// Compressed sounds by file (device, inode, size and modification time): a file
// named by many lines is read once, and a refused one refused once.
using FileKey = FileIdentity;
struct Compressed {
  std::shared_ptr<Samples> samples;  // nullptr: refused
  int ownRate = kDeviceRate;
};
std::map<FileKey, Compressed> compressedFiles;

// Every loaded sound keeps the mix's headroom in its own samples, so its
// volume keeps the mixer's full 0..128 steps.
void LeaveHeadroom(Mix_Chunk& chunk) {
  auto* samples = reinterpret_cast<std::int16_t*>(chunk.abuf);
  for (std::size_t i = 0; i < chunk.alen / 2; ++i) {
    samples[i] = static_cast<std::int16_t>(std::lrint(samples[i] * internal::kMixHeadroom));
  }
}

// Decodes a file's bytes in the device's format, keeping the mix's headroom;
// nullptr (logged) when the decoder fails.
Mix_Chunk* DecodeSound(const std::vector<std::uint8_t>& data, const std::string& path) {
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!rw) { LogFailure("reading " + path, SDL_GetError()); return nullptr; }
  // Closed here rather than by the mixer, which forgets to on some of its failures.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  if (!chunk) LogFailure("decoding " + path, Mix_GetError());
  SDL_RWclose(rw);
  if (!chunk) return nullptr;
  if (chunk->alen < kBytesPerFrame) {
    LogFailure("decoding " + path, "not a single sample in it");
    Mix_FreeChunk(chunk);
    return nullptr;
  }
  LeaveHeadroom(*chunk);
  return chunk;
}


// The shared samples decoded, once, the first time any of their sounds needs them.
bool EnsureDecoded(Samples& samples) {
  if (samples.chunk) return true;
  if (samples.decodeFailed) return false;
  samples.chunk = DecodeSound(samples.compressed, samples.path);
  samples.decodeFailed = !samples.chunk;
  samples.compressed.clear();
  samples.compressed.shrink_to_fit();
  return samples.chunk != nullptr;
}

}  // namespace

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

int NewHandle(std::unique_ptr<Sound> sound) {
  const int handle = nextHandle++;
  sounds.emplace(handle, std::move(sound));
  return handle;
}

bool Decoded(Sound& sound) {
  if (sound.view.abuf) return true;
  try {
    if (!EnsureDecoded(*sound.samples)) return false;
  } catch (const std::bad_alloc&) {
    LogFailure("decoding " + sound.samples->path, "out of memory");
    return false;
  }
  if (sound.frequency == sound.ownRate) {
    PointViewAtShared(sound);
  } else {
    Resample(sound);
  }
  return true;
}

void FreeAllSounds() {
  for (auto& [handle, sound] : sounds) Halt(*sound);
  sounds.clear();
  compressedFiles.clear();
  alarmHandle = -1;
}


namespace {
int NewSoundOf(std::shared_ptr<Samples> samples, int ownRate) {
  auto sound = std::make_unique<Sound>();
  sound->samples = std::move(samples);
  sound->ownRate = ownRate >= kMinSoundRate && ownRate <= kMaxSoundRate ? ownRate : kDeviceRate;
  sound->frequency = sound->ownRate;
  sound->view.volume = MIX_MAX_VOLUME;
  PointViewAtShared(*sound);
  return NewHandle(std::move(sound));
}

}  // namespace

int LoadCompressed(const std::string& path) {
  FileIdentity info;
  if (const std::optional<FileIdentity> key = IdentifyFile(path)) {
    if (auto known = compressedFiles.find(*key); known != compressedFiles.end()) {
      return known->second.samples ? NewSoundOf(known->second.samples, known->second.ownRate) : -1;
    }
  }
  SoundShape shape;
  std::optional<std::vector<std::uint8_t>> bytes = ReadSoundFile(path, shape, &info);
  Compressed entry;
  if (bytes) {
    entry.samples = std::make_shared<Samples>();
    entry.samples->compressed = std::move(*bytes);
    entry.samples->path = path;
    entry.ownRate = shape.rate;
  }
  // Remembered by what was opened, so a file that was replaced is read anew.
  if (info.inode != 0) compressedFiles[info] = entry;
  return entry.samples ? NewSoundOf(entry.samples, entry.ownRate) : -1;
}

int LoadDecoded(const std::string& path) {
  SoundShape shape;
  FileIdentity info;
  const std::optional<std::vector<std::uint8_t>> data = ReadSoundFile(path, shape, &info);
  if (!data) return -1;
  Mix_Chunk* chunk = DecodeSound(*data, path);
  if (!chunk) return -1;
  auto samples = std::make_shared<Samples>();
  samples->chunk = chunk;
  return NewSoundOf(std::move(samples), shape.rate);
}

}  // namespace kit::internal
