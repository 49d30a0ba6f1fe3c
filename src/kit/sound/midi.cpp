#include "kit/sound/midi.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/platform/kit_internal.h"
#include "kit/sound/sound_internal.h"
#include "kit/sound/sound_room.h"
#include "kit/platform/log.h"
#include "kit/platform/platform.h"
#include "kit/platform/regular_file.h"
#include "kit/sound/midi_file.h"
#include "kit/sound/midi_sequencer.h"
#include "kit/sound/sound.h"
#include "kit/sound/synth.h"
#include "kit/platform/worker.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

// General MIDI sound fonts where Debian puts them, in order of preference:
// timgm6mb-soundfont's, which our songs were balanced with, then the one the
// alternatives system names as the default, then fluid-soundfont-gm's.
const std::vector<std::string> kUsualFonts = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};
constexpr int kBlockFrames = 1024;

bool deviceOpen = false;
// The font in use: empty until chosen, and when none was found.
std::string soundFont;
bool fontChosen = false;
std::string failedFont;  // a font that would not load: not tried again
std::map<int, std::shared_ptr<const SequencedSong>> songs;
int playingId = -1;
std::atomic<int> masterVolume{0};
int startCount = 0;
std::unique_ptr<internal::SoundFontSynth> synth;

// Shared with the audio thread. Every holder of the lock does a bounded amount
// of work: the hook renders one buffer, the controls only change state.
std::mutex playerLock;
MidiSequencer sequencer;
float lastLevel = -1.0f;  // the level the previous buffer ended at, audio thread only
std::array<float, kBlockFrames> leftBlock, rightBlock;

float LevelOf(int volume) { return static_cast<float>(volume + 127) / 127.0f; }

// The mixer's music hook: the song playing, at the master volume, as signed
// 16-bit stereo. A volume change glides across the buffer instead of stepping.
void RenderMusic(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int frames = length / 4;
  std::lock_guard<std::mutex> hold(playerLock);
  if (!synth) {  // not yet taken on: silence, and the song waits at its start
    std::fill(out, out + 2 * frames, std::int16_t{0});
    return;
  }
  const float level = LevelOf(masterVolume.load(std::memory_order_relaxed));
  if (lastLevel < 0.0f) lastLevel = level;
  const float step = (level - lastLevel) / static_cast<float>(std::max(frames, 1));
  for (int done = 0; done < frames;) {
    const int count = std::min(frames - done, kBlockFrames);
    sequencer.Render(*synth, leftBlock.data(), rightBlock.data(), count);
    for (int i = 0; i < count; ++i) {
      lastLevel += step;
      for (float sample : {leftBlock[i], rightBlock[i]}) {
        const float scaled = std::clamp(sample * lastLevel * 32768.0f, -32768.0f, 32767.0f);
        *out++ = static_cast<std::int16_t>(std::lrint(scaled));
      }
    }
    done += count;
  }
  lastLevel = level;
}

bool RegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Without a sound font the game plays on with silent music, and says so once
// on standard error (the log is usually off), naming what it looked for.
const std::string& ChosenFont() {
  if (fontChosen) return soundFont;
  fontChosen = true;
  if (const char* system = internal::SystemSynthName()) return soundFont = system;
  const char* chosen = Environment("QUILLORB_SOUNDFONT");
  const auto candidates = SoundFontCandidates(chosen);
  soundFont = FindSoundFont(candidates);
  if (soundFont.empty()) {
    std::string looked = chosen && *chosen ? "QUILLORB_SOUNDFONT=" : "";
    for (std::size_t i = 0; i < candidates.size(); ++i) looked += (i ? ", " : "") + candidates[i];
    std::fprintf(stderr, "quillorb: no General MIDI sound font found (looked for %s); the music stays silent\n",
                 looked.c_str());
  }
  return soundFont;
}

bool FontFailed() { return !soundFont.empty() && soundFont == failedFont; }

void NoteFontFailed(const std::string& font) {
  if (failedFont == font) return;
  failedFont = font;
  LogFailure("starting FluidSynth with " + font, "see its own messages");
  std::fprintf(stderr, "quillorb: the sound font %s could not be loaded (damaged, or out of memory); the music stays silent\n",
               font.c_str());
}

// The song's messages on the device's frames, or nothing when it is not a
// whole, playable Standard MIDI File.
std::shared_ptr<const SequencedSong> ReadSong(const std::string& path) {
  const auto bytes = ReadRegularFile(path, kMaxMidiFileSize);
  if (!bytes) return nullptr;
  const auto song = ParseMidiFile(bytes->data(), bytes->size());
  if (!song) return nullptr;
  return std::make_shared<const SequencedSong>(SequenceSong(*song, internal::kAudioRate));
}

// Reading the sound font is most of the game's start-up, so at start-up it is
// read on a thread of its own. Songs registered meanwhile are checked as
// always; the synthesiser is taken on at the first pass after it is ready, and
// a song started before then begins from its start at that moment.
// On two cores the window, the first picture and the X server need both of
// them more than the music does: the thread waits to read until the first
// pass pumps its events, once the first frame is out (or until someone waits
// for its synthesiser).
std::string fontLoading;  // the font it reads
std::atomic<bool> fontLoaded{false};
std::unique_ptr<internal::SoundFontSynth> loadedEarly;  // the loader's result, once fontLoaded
std::mutex fontGateLock;
std::condition_variable_any fontGate;
bool fontMayLoad = false;  // under fontGateLock
// Declared last, so that at exit it is joined before what it writes is gone.
internal::Worker fontLoader;

bool FontLoadingFor(const std::string& font) { return fontLoader.joinable() && fontLoading == font; }

void LetFontLoad() {
  {
    std::lock_guard<std::mutex> hold(fontGateLock);
    fontMayLoad = true;
  }
  fontGate.notify_all();
}

// needed: the synthesiser is wanted, so a load not yet begun is done now;
// otherwise it is called off.
std::unique_ptr<internal::SoundFontSynth> TakeEarlyLoad(bool needed) {
  if (fontLoader.joinable()) {
    if (needed) {
      LetFontLoad();
    } else {
      fontLoader.request_stop();
    }
    fontLoader.join();
  }
  fontLoaded.store(false, std::memory_order_relaxed);
  return std::move(loadedEarly);
}

void ReleaseSynth() {
  if (!synth) return;
  Mix_HookMusic(nullptr, nullptr);  // returns once the hook is no longer running
  synth.reset();
}

void UseSynth(std::unique_ptr<internal::SoundFontSynth> made) {
  {
    std::lock_guard<std::mutex> hold(playerLock);
    lastLevel = -1.0f;
  }
  synth = std::move(made);
  Mix_HookMusic(RenderMusic, nullptr);
}

// Takes on the early synthesiser once its thread is done (or waits for it).
void AdoptEarlyLoad(bool wait) {
  if (!fontLoader.joinable()) return;
  if (!wait && !fontLoaded.load(std::memory_order_acquire)) return;
  const std::string font = fontLoading;
  auto made = TakeEarlyLoad(true);
  if (!made) {
    NoteFontFailed(font);
  } else if (!synth && font == soundFont) {
    UseSynth(std::move(made));
  }
}

// The synthesiser with our sound font, loaded once, or being loaded at
// start-up; false when there is no font or it cannot be read.
bool EnsureSynth() {
  if (ChosenFont().empty() || FontFailed()) return false;
  if (synth && synth->font() == soundFont) return true;
  AdoptEarlyLoad(false);
  if ((synth && synth->font() == soundFont) || FontLoadingFor(soundFont)) return true;
  AdoptEarlyLoad(true);  // another font's: finished and dropped
  ReleaseSynth();
  auto made = internal::LoadSynth(soundFont, internal::kAudioRate);
  if (!made) {
    NoteFontFailed(soundFont);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(playerLock);
    sequencer.Stop();
  }
  playingId = -1;
  UseSynth(std::move(made));
  return true;
}

}  // namespace

namespace internal {
void AdoptSoundFontWhenReady() {
  if (fontLoader.joinable()) LetFontLoad();
  AdoptEarlyLoad(false);
}

void ReleaseMidiSongs() {
  TakeEarlyLoad(false).reset();
  ReleaseSynth();
  {
    std::lock_guard<std::mutex> hold(playerLock);
    sequencer.Stop();
  }
  songs.clear();
  playingId = -1;
}
}  // namespace internal

int OpenMidiDevice() {
  if (!IsAudioOpen()) OpenAudioDevice();
  deviceOpen = true;
  return 0;
}

void BeginLoadingSoundFont() {
  if (fontLoader.joinable() || ChosenFont().empty() || FontFailed()) return;
  if (synth && synth->font() == soundFont) return;
  fontLoading = soundFont;
  fontLoaded.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(fontGateLock);
    fontMayLoad = false;
  }
  internal::EndForkedChildrenAtExit();
  try {
    fontLoader = internal::Worker([font = soundFont](internal::WorkerStop stop) {
      {
        std::unique_lock<std::mutex> hold(fontGateLock);
        if (!internal::WaitUnlessStopped(fontGate, hold, stop, [] { return fontMayLoad; })) return;  // called off
      }
      // Only this thread touches loadedEarly until fontLoaded says it is done.
      loadedEarly = internal::LoadSynth(font, internal::kAudioRate);
      fontLoaded.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first registration reads the font.
  }
}

void CloseMidiDevice() {
  TakeEarlyLoad(false).reset();
  if (IsAudioOpen()) internal::ReleaseMidiSongs();
  deviceOpen = false;
  startCount = 0;
}

int RegisterMidiFile(const std::string& path, int id) {
  if (!deviceOpen || !IsAudioOpen()) return 1;
  auto song = ReadSong(path);
  if (!song) {
    LogFailure("reading " + path, "missing, or not a song a player can use");
    return 3;
  }
  // Without a usable font the song is still the game's: it plays, silent.
  EnsureSynth();
  if (playingId == id) StopMidi();
  songs[id] = std::move(song);
  return 0;
}

void PlayMidi(int id) {
  auto it = songs.find(id);
  if (it == songs.end()) return;
  {
    std::lock_guard<std::mutex> hold(playerLock);
    sequencer.Start(it->second);
  }
  playingId = id;
  ++startCount;
}

void StopMidi() {
  {
    std::lock_guard<std::mutex> hold(playerLock);
    sequencer.Stop();
  }
  playingId = -1;
}

void PauseMidi() {
  std::lock_guard<std::mutex> hold(playerLock);
  sequencer.Pause();
}

void ResumeMidi() {
  std::lock_guard<std::mutex> hold(playerLock);
  sequencer.Resume();
}

bool IsMidiPaused() {
  std::lock_guard<std::mutex> hold(playerLock);
  return sequencer.Paused();
}

void SetMidiMasterVolume(int volume) {
  masterVolume.store(std::clamp(volume, -127, 0), std::memory_order_relaxed);
}

int MidiMasterVolume() { return masterVolume.load(std::memory_order_relaxed); }
int PlayingMidiId() { return playingId; }

std::vector<std::string> SoundFontCandidates(const char* chosen) {
  if (chosen && *chosen) return {chosen};
  return kUsualFonts;
}

std::string FindSoundFont(const std::vector<std::string>& candidates) {
  for (const auto& path : candidates) {
    if (RegularFile(path)) return path;
  }
  return {};
}

const std::string& SoundFontPath() { return ChosenFont(); }
namespace internal {

void SetSoundFontPath(const std::string& path) {
  soundFont = path;
  fontChosen = !path.empty();
  failedFont.clear();
}
int MidiStartCount() { return startCount; }

std::int64_t MidiPosition() {
  std::lock_guard<std::mutex> hold(playerLock);
  return sequencer.Position();
}

void RenderMidi(std::int16_t* out, int frames) {
  if (!synth) {
    std::fill(out, out + 2 * frames, std::int16_t{0});
    return;
  }
  RenderMusic(nullptr, reinterpret_cast<Uint8*>(out), frames * 4);
}

}  // namespace internal

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith midiDeviceReset{ResetStep::kDevices, [] {
  CloseMidiDevice();
}};
}  // namespace
namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith midiSettingsReset{ResetStep::kSettings, [] {
  SetMidiMasterVolume(0);
  internal::SetSoundFontPath("");
}};
}  // namespace

}  // namespace kit
