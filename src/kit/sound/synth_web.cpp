// The browser's synthesiser: the page hands over the FluidSynth build for
// WebAssembly that js-synthesizer ships, as Module.quillorbSynth (web/page.js).
// The sound font is a file of the site's own, only what the songs play
// (tools/make_sound_font.py): the page fetches it beside the game's files and
// gives it to the synthesiser once the title is out, so neither its download
// nor its reading holds up the first picture; the game finds an empty
// stand-in at the font's usual path. Without a synthesiser (the simulator
// under node) the songs play into silence, as they do on a desktop without a
// sound card; the sound font must still be there, as on the desktop.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kit/sound/sound_internal.h"
#include "kit/sound/synth.h"

// clang-format off
EM_JS(int, quillorb_synth_open, (int rate, float gain), {
  const synth = Module['quillorbSynth'];
  if (!synth) return 0;
  return synth.open(rate, gain) ? 1 : 0;
});
EM_JS(void, quillorb_synth_message, (int status, int data1, int data2), {
  Module['quillorbSynth'].message(status, data1, data2);
});
EM_JS(void, quillorb_synth_reset, (), { Module['quillorbSynth'].reset(); });
EM_JS(void, quillorb_synth_notes_off, (), { Module['quillorbSynth'].notesOff(); });
EM_JS(void, quillorb_synth_render, (float* left, float* right, int frames), {
  Module['quillorbSynth'].render(HEAPF32.subarray(left >> 2, (left >> 2) + frames),
                                 HEAPF32.subarray(right >> 2, (right >> 2) + frames));
});
// clang-format on

namespace kit::internal {
namespace {

class WebSynth final : public SoundFontSynth {
 public:
  WebSynth(const std::string& font, bool live) : live_(live) { font_ = font; }
  void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    if (live_) quillorb_synth_message(status, data1, data2);
  }
  void Reset() override {
    if (live_) quillorb_synth_reset();
  }
  void NotesOff() override {
    if (live_) quillorb_synth_notes_off();
  }
  void Render(float* left, float* right, int frames) override {
    if (live_) {
      quillorb_synth_render(left, right, frames);
    } else {
      std::fill(left, left + frames, 0.0f);
      std::fill(right, right + frames, 0.0f);
    }
  }

 private:
  bool live_;
};

}  // namespace

std::unique_ptr<SoundFontSynth> LoadSynth(const std::string& font, int rate) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(font, error)) return nullptr;
  const bool live = quillorb_synth_open(rate, kFullGain * kMixHeadroom) != 0;
  return std::make_unique<WebSynth>(font, live);
}

}  // namespace kit::internal
