#include <fluidsynth.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include "kit/sound/sound_internal.h"
#include "kit/sound/synth.h"

namespace kit::internal {
namespace {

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
  void* room = std::malloc(static_cast<std::size_t>(4 * size + kSpare));
  if (!room) return false;
  std::free(room);
  return true;
}

// The one synthesiser, holding the sound font; made at the first registration.
class FluidSynth final : public SoundFontSynth {
 public:
  ~FluidSynth() override {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Load(const std::string& font, int rate) {
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || !RoomForFont(font) || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) return false;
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
