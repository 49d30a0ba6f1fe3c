#include "kit/midi.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "kit/internal.h"
#include "kit/sound.h"

namespace kit {
namespace {

// Debian's timgm6mb-soundfont: small, General MIDI complete, and free.
const std::string kGeneralMidiFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool deviceOpen = false;
std::string soundFont = kGeneralMidiFont;
std::map<int, Mix_Music*> songs;
int playingId = -1;
int masterVolume = 0;
int startCount = 0;

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::uint32_t ReadBe32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A Standard MIDI File: an "MThd" header of at least 6 bytes, then chunks that
// all lie inside the file, at least one of them a track. FluidSynth only reads
// the tracks when the song starts, so a truncated file is caught here or not at all.
bool LooksLikeStandardMidiFile(const std::string& path) {
  if (!FileExists(path)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(file.tellg());
  file.seekg(0);
  std::array<unsigned char, 14> header{};
  if (size < header.size() || !file.read(reinterpret_cast<char*>(header.data()), header.size())) {
    return false;
  }
  if (std::memcmp(header.data(), "MThd", 4) != 0) return false;
  const std::uint32_t headerLength = ReadBe32(header.data() + 4);
  if (headerLength < 6) return false;
  const int format = (header[8] << 8) | header[9];
  if (format > 2) return false;
  std::uint64_t pos = 8 + static_cast<std::uint64_t>(headerLength);
  int tracks = 0;
  while (pos < size) {
    std::array<unsigned char, 8> chunk{};
    if (pos + 8 > size) return false;
    file.seekg(static_cast<std::streamoff>(pos));
    if (!file.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) return false;
    const std::uint64_t length = ReadBe32(chunk.data() + 4);
    if (pos + 8 + length > size) return false;
    if (std::memcmp(chunk.data(), "MTrk", 4) == 0) ++tracks;
    pos += 8 + length;
  }
  return tracks > 0;
}

void ApplyVolume() {
  const double level = (masterVolume + 127) / 127.0;
  const int mixerVolume = static_cast<int>(std::lround(level * MIX_MAX_VOLUME));
  // The game sets the volume every frame; each change is a message to the
  // synthesiser, so only real changes are passed on.
  if (Mix_VolumeMusic(-1) != mixerVolume) Mix_VolumeMusic(mixerVolume);
}

}  // namespace

namespace internal {
void ReleaseMidiSongs() {
  if (!songs.empty() || playingId != -1) Mix_HaltMusic();
  for (auto& [id, music] : songs) Mix_FreeMusic(music);
  songs.clear();
  playingId = -1;
}
}  // namespace internal

int OpenMidiDevice() {
  if (!IsAudioOpen()) OpenAudioDevice();
  deviceOpen = true;
  return 0;
}

void CloseMidiDevice() {
  if (IsAudioOpen()) internal::ReleaseMidiSongs();
  deviceOpen = false;
}

int RegisterMidiFile(const std::string& path, int id) {
  if (!deviceOpen || !IsAudioOpen()) return 1;
  if (!FileExists(soundFont)) return 2;
  if (!LooksLikeStandardMidiFile(path)) return 3;
  Mix_SetSoundFonts(soundFont.c_str());
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) return 4;
  if (Mix_GetMusicType(music) != MUS_MID) {
    Mix_FreeMusic(music);
    return 5;
  }
  auto it = songs.find(id);
  if (it != songs.end()) {
    if (playingId == id) StopMidi();
    Mix_FreeMusic(it->second);
    it->second = music;
  } else {
    songs.emplace(id, music);
  }
  return 0;
}

void PlayMidi(int id) {
  auto it = songs.find(id);
  if (it == songs.end()) return;
  ApplyVolume();
  if (Mix_PlayMusic(it->second, -1) != 0) return;
  playingId = id;
  ++startCount;
}

void StopMidi() {
  if (IsAudioOpen()) Mix_HaltMusic();
  playingId = -1;
}

void SetMidiMasterVolume(int volume) {
  masterVolume = std::clamp(volume, -127, 0);
  if (IsAudioOpen()) ApplyVolume();
}

int MidiMasterVolume() { return masterVolume; }
int PlayingMidiId() { return playingId; }

const std::string& SoundFontPath() { return soundFont; }
void SetSoundFontPathForTesting(const std::string& path) {
  soundFont = path.empty() ? kGeneralMidiFont : path;
}
int MidiStartCountForTesting() { return startCount; }

}  // namespace kit
