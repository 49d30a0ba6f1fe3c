#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>

#include "kit/sound/sound_internal.h"
#include "kit/sound/synth.h"

#include <glib.h>

#include "kit/platform/log.h"
#include "kit/platform/memory_left.h"

// FluidSynth reads a font's samples in an OpenMP loop, and the OpenMP runtime
// starts a thread per core for it, each with a stack and a heap of its own:
// on a machine of many cores several hundred megabytes of address space for
// a few megabytes of samples. Declared weak, so that nothing but FluidSynth
// brings the runtime in (a FluidSynth without OpenMP leaves it null).
extern "C" void omp_set_num_threads(int threads) __attribute__((weak));

namespace kit::internal {
namespace {

// FluidSynth's messages, and those of the libraries it reads fonts with
// (libinstpatch says its own through GLib), go to the kit's log, which the
// game keeps off: a damaged font is the game's one line on standard error,
// not hundreds of the libraries'.
void LogFluidSynth(int level, const char* message, void*) {
  const char* name = level <= FLUID_PANIC ? "panic" : level == FLUID_ERR ? "error" : "warning";
  char line[512];
  std::snprintf(line, sizeof line, "fluidsynth: %s: %.440s\n", name, message ? message : "");
  AddLogLine(line);
}
// What it says of its workings (which audio drivers it tried) is no failure.
void IgnoreFluidSynth(int, const char*, void*) {}

void LogGLib(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  const char* name = (level & G_LOG_LEVEL_ERROR) ? "error" : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                     : (level & G_LOG_LEVEL_WARNING) ? "warning" : (level & G_LOG_LEVEL_MESSAGE) ? "message"
                     : (level & G_LOG_LEVEL_INFO) ? "info" : "debug";
  char line[512];
  std::snprintf(line, sizeof line, "%.40s: %s: %.400s\n", domain ? domain : "glib", name, message ? message : "");
  AddLogLine(line);
}

void RouteLibraryMessagesToLog() {
  static std::once_flag routed;
  std::call_once(routed, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) fluid_set_log_function(level, LogFluidSynth, nullptr);
    for (int level : {FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, IgnoreFluidSynth, nullptr);
    g_log_set_default_handler(LogGLib, nullptr);
  });
}

// FluidSynth does not check every allocation while it reads a font, and
// crashes where memory runs out half-way. The font's samples are held in
// memory whole, so room for twice the file (and some to spare) is asked for
// first, and the font is left unread where there is none.
bool RoomForFont(const std::string& font) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(font, error);
  if (error) return true;  // FluidSynth says what is wrong with it
  constexpr std::uintmax_t kSpare = std::uintmax_t{64} << 20;
  if (size > (SIZE_MAX - kSpare) / 4) return false;
  return HasRoomFor(static_cast<std::size_t>(4 * size + kSpare));
}

// The one synthesiser, holding the sound font; made at the first registration.
class FluidSynth final : public SoundFontSynth {
 public:
  ~FluidSynth() override {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Load(const std::string& font, int rate) {
    RouteLibraryMessagesToLog();
    // One thread reads the samples, this one; so the room asked for below is
    // all the reading takes. (The setting holds for the calling thread only.)
    if (omp_set_num_threads) omp_set_num_threads(1);
    // Before FluidSynth allocates anything: it does not survive running out.
    if (!RoomForFont(font)) return false;
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) return false;
    // Headroom: the song is mixed well below its level and the limiter after
    // the mix brings it back, so music and effects together never clip.
    fluid_synth_set_gain(synth_, kFullGain * internal::kMixHeadroom);
    font_ = font;
    return true;
  }

  void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
      case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;  // velocity 0: off
      case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
      case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
      default: break;
    }
  }
  void Reset() override { fluid_synth_system_reset(synth_); }
  void NotesOff() override { fluid_synth_all_notes_off(synth_, -1); }
  void Render(float* left, float* right, int frames) override {
    fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundFontSynth> LoadSynth(const std::string& font, int rate) {
  // A damaged font or memory running out leaves the music silent; never throws.
  try {
    auto made = std::make_unique<FluidSynth>();
    if (made->Load(font, rate)) return made;
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

const char* SystemSynthName() { return nullptr; }  // a sound font is needed

}  // namespace kit::internal
