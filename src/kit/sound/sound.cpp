#include "kit/sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sound/sound_internal.h"
#include "kit/sound/sound_room.h"
#include "kit/platform/files.h"
#include "kit/platform/log.h"
#include "kit/platform/quit_requests.h"
#include "kit/platform/platform.h"
#include "kit/platform/regular_file.h"
#include "kit/sound/sound_limiter.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

constexpr int kDeviceRate = internal::kAudioRate;
constexpr int kDeviceChannels = 2;
constexpr int kBytesPerFrame = 2 * kDeviceChannels;  // signed 16-bit stereo
constexpr int kBufferFrames = 1024;                  // about 23 ms
constexpr int kFirstChannels = 16;
// The creation mode that keeps a sound compressed until it first plays.
constexpr int kCompressedMode = 2;
// The level the whole mix is brought to: the songs with the game's effects
// over them at about -16 LUFS, leaving the peaks room below the ceiling, so
// the limiter only catches the rare pile-up of hits.
constexpr float kMasterLevel = 0.42f;  // -7.5 dB
// The limiter after the mix lets through up to -2.5 dBFS, so that even the
// peaks between samples stay below -1 dB, and recovers over 80 ms.
constexpr float kCeiling = 0.75f;
constexpr float kReleaseSeconds = 0.08f;

// Limits no sound of a game comes near, checked in the file's header before
// anything is decoded: past them a file is refused like one that cannot be
// read. The decoder would otherwise take whatever the header asks for (a
// 6 MB file at 1000 Hz decodes to over a gigabyte, past what the mixer's
// 32-bit sizes hold).
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 8;
constexpr std::uint64_t kMaxSoundSeconds = 300;
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{128} << 20;  // also the largest file read
// Enough to hold a WAV's chunk headers, or an Ogg stream's last page whole.
constexpr std::size_t kProbeBytes = 65536 + 512;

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

bool audioOpen = false;
bool silent = false;
bool fellBack = false;
bool subsystemStarted = false;
int creationMode = 0;
int nextHandle = 1;
int alarmHandle = -1;
std::map<int, std::unique_ptr<Sound>> sounds;
// Compressed sounds by file (device, inode, size and modification time): a file
// named by many lines is read once, and a refused one refused once.
using FileKey = FileIdentity;
struct Compressed {
  std::shared_ptr<Samples> samples;  // nullptr: refused
  int ownRate = kDeviceRate;
};
std::map<FileKey, Compressed> compressedFiles;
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

std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe32(p) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

// What a sound file's header says it holds.
struct SoundShape {
  int rate = 0;
  int channels = 0;
  std::uint64_t frames = 0;
  std::uint64_t sourceBytes = 0;  // the samples decoded in the file's own format
};

bool Has(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  return at + text.size() <= bytes.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// A WAV file's format and the length of its samples, from its chunk headers.
std::string MeasureWav(const std::vector<std::uint8_t>& head, std::uint64_t fileSize, SoundShape& shape) {
  std::uint64_t pos = 12;
  int bits = 0;
  bool format = false;
  while (pos + 8 <= head.size()) {
    const std::uint8_t* chunk = head.data() + pos;
    const std::uint32_t length = ReadLe32(chunk + 4);
    if (Has(head, pos, "fmt ")) {
      if (length < 16 || pos + 8 + 16 > head.size()) return "a broken format chunk";
      shape.channels = chunk[10] | (chunk[11] << 8);
      shape.rate = static_cast<int>(std::min<std::uint32_t>(ReadLe32(chunk + 12), INT32_MAX));
      bits = chunk[22] | (chunk[23] << 8);
      format = true;
    } else if (Has(head, pos, "data")) {
      if (!format) return "samples before their format";
      const std::uint64_t bytes = std::min<std::uint64_t>(length, fileSize - std::min(fileSize, pos + 8));
      // Compressed WAVs (ADPCM) hold 4 bits a sample and decode to 16.
      const std::uint64_t frameBits = static_cast<std::uint64_t>(std::max(bits, 4)) * std::max(shape.channels, 1);
      shape.frames = bytes * 8 / frameBits;
      shape.sourceBytes = shape.frames * std::max(shape.channels, 1) * std::max(2, (bits + 7) / 8);
      return {};
    }
    pos += 8 + static_cast<std::uint64_t>(length) + (length & 1);
  }
  return "no samples within its first 64 KB";
}

// An Ogg stream's channels and rate from its first header, and its length
// from the position its last page ends at.
std::string MeasureOgg(const std::vector<std::uint8_t>& head, const std::vector<std::uint8_t>& tail,
                       SoundShape& shape) {
  static constexpr std::string_view kVorbis("\x01vorbis", 7);
  const auto headEnd = head.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(head.size(), 4096));
  auto found = std::search(head.begin(), headEnd, kVorbis.begin(), kVorbis.end());
  std::size_t at = static_cast<std::size_t>(found - head.begin());
  if (found != headEnd && at + 16 <= head.size()) {
    shape.channels = head[at + 11];
    shape.rate = static_cast<int>(std::min<std::uint32_t>(ReadLe32(head.data() + at + 12), INT32_MAX));
  } else {
    static constexpr std::string_view kOpus("OpusHead");
    found = std::search(head.begin(), headEnd, kOpus.begin(), kOpus.end());
    at = static_cast<std::size_t>(found - head.begin());
    if (found == headEnd || at + 10 > head.size()) return "neither Vorbis nor Opus";
    shape.channels = head[at + 9];
    shape.rate = 48000;  // Opus always decodes at 48 kHz, and counts its length so
  }
  for (std::size_t page = tail.size() >= 14 ? tail.size() - 14 + 1 : 0; page-- > 0;) {
    if (!Has(tail, page, "OggS")) continue;
    const std::uint64_t granule = ReadLe64(tail.data() + page + 6);
    if (granule == ~std::uint64_t{0}) continue;  // a page where no packet ends
    shape.frames = granule;
    shape.sourceBytes = granule * static_cast<std::uint64_t>(std::max(shape.channels, 1)) * 4;
    return {};
  }
  return "no length in its last page";
}

// Up to count bytes of the file from the given offset; fewer where it ends
// or a read fails.
std::vector<std::uint8_t> ReadAt(int fd, std::uint64_t from, std::size_t count) {
  return ReadFileAt(fd, from, count);
}

// Checks the header against the limits; empty when the file may be decoded.
std::string CheckSoundFile(int fd, std::uint64_t fileSize, SoundShape& shape) {
  if (fileSize == 0) return "an empty file";
  if (fileSize > kMaxDecodedBytes) return "a file over " + std::to_string(kMaxDecodedBytes >> 20) + " MB";
  const std::vector<std::uint8_t> head = ReadAt(fd, 0, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kProbeBytes)));
  std::string problem;
  if (Has(head, 0, "RIFF") && Has(head, 8, "WAVE")) {
    problem = MeasureWav(head, fileSize, shape);
  } else if (Has(head, 0, "OggS")) {
    const std::uint64_t tailFrom = fileSize - std::min<std::uint64_t>(fileSize, kProbeBytes);
    problem = MeasureOgg(head, ReadAt(fd, tailFrom, static_cast<std::size_t>(fileSize - tailFrom)), shape);
  } else {
    problem = "not a WAV or Ogg file";
  }
  if (!problem.empty()) return problem;
  if (shape.channels < 1 || shape.channels > kMaxSoundChannels) {
    return std::to_string(shape.channels) + " channels";
  }
  if (shape.rate < kMinSoundRate || shape.rate > kMaxSoundRate) return std::to_string(shape.rate) + " Hz";
  if (shape.frames == 0) return "not a single sample in it";
  if (shape.frames > kMaxSoundSeconds * static_cast<std::uint64_t>(shape.rate)) {
    return "longer than " + std::to_string(kMaxSoundSeconds) + " seconds";
  }
  // At most 300 s at 384 kHz here, so none of this comes near 64 bits.
  const std::uint64_t deviceBytes =
      shape.frames * kDeviceRate / static_cast<std::uint64_t>(shape.rate) * kBytesPerFrame;
  if (std::max(deviceBytes, shape.sourceBytes) > kMaxDecodedBytes) {
    return "it would decode to " + std::to_string(std::max(deviceBytes, shape.sourceBytes) >> 20) + " MB";
  }
  return {};
}

// The file's bytes once its header passed the limits; nothing (and the log
// says why) for a missing, special, refused or unreadable file.
std::optional<std::vector<std::uint8_t>> ReadSoundFile(const std::string& path, SoundShape& shape,
                                                       FileIdentity* info) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    LogFailure("reading " + path, "missing, empty, or not a regular file");
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  const std::optional<FileIdentity> identity = IdentifyOpenFile(fd);
  std::string problem = !identity ? "cannot be examined" : "";
  if (identity) *info = *identity;
  if (problem.empty()) problem = CheckSoundFile(fd, static_cast<std::uint64_t>(info->size), shape);
  if (problem.empty()) {
    const auto size = static_cast<std::size_t>(info->size);
    bytes = ReadAt(fd, 0, size);
    if (bytes->size() < size) {
      bytes.reset();
      problem = "a failed read";
    }
  }
  CloseFile(fd);
  if (!problem.empty()) LogFailure("refusing " + path, problem.c_str());
  return bytes;
}

// Decodes a file's bytes in the device's format, keeping the mix's headroom;
// nullptr (logged) when the decoder fails.
Mix_Chunk* DecodeSound(const std::vector<std::uint8_t>& data, const std::string& path);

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

void PointViewAtShared(Sound& sound) {
  sound.resampled.clear();
  sound.resampled.shrink_to_fit();
  const Mix_Chunk* chunk = sound.samples->chunk;  // none while still compressed
  sound.view.abuf = chunk ? chunk->abuf : nullptr;
  sound.view.alen = chunk ? chunk->alen : 0;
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

// A compressed sound's samples, decoded now if no copy of it has played yet;
// false when they cannot be.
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

int NewSoundOf(std::shared_ptr<Samples> samples, int ownRate) {
  auto sound = std::make_unique<Sound>();
  sound->samples = std::move(samples);
  sound->ownRate = ownRate >= kMinSoundRate && ownRate <= kMaxSoundRate ? ownRate : kDeviceRate;
  sound->frequency = sound->ownRate;
  sound->view.volume = MIX_MAX_VOLUME;
  PointViewAtShared(*sound);
  return NewHandle(std::move(sound));
}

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
}  // namespace internal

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
  // A request to end the game cuts the alarm short.
  while (Playing(sound) && SDL_GetTicks64() < deadline && !QuitRequested()) SDL_Delay(5);
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith soundReset{ResetStep::kSettings, [] {
  creationMode = 0;
  // The next silent fallback is told again.
  toldSilent = false;
}};
}  // namespace

}  // namespace kit
