// The browser's synthesiser: the page hands over the FluidSynth build for
// WebAssembly that js-synthesizer ships, as Module.quillorbSynth (web/page.js).
// The sound font is a file of the site's own, only what the songs play
// (tools/make_sound_font.py): the page fetches it beside the game's files and
// gives it to the synthesiser once the title is out, so neither its download
// nor its reading holds up the first picture; the game finds an empty
// stand-in at the font's usual path. Without a synthesiser (the simulator
// under node) the songs play into silence, as they do on a desktop without a
// sound card; the sound font must still be there, as on the desktop.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kit/platform/system_midi.h"
#include "kit/sound/sound_internal.h"
#include "kit/sound/synth.h"

namespace kit::internal {
namespace {

class WebSynth final : public SoundFontSynth {
 public:
  WebSynth(const std::string& font, bool live) : live_(live) { font_ = font; }
  void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    if (live_) PageSynthMessage(status, data1, data2);
  }
  void Reset() override {
    if (live_) PageSynthReset();
  }
  void NotesOff() override {
    if (live_) PageSynthNotesOff();
  }
  void Render(float* left, float* right, int frames) override {
    if (live_) {
      PageSynthRender(left, right, frames);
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
  const bool live = PageSynthOpen(rate, kFullGain * kMixHeadroom);
  return std::make_unique<WebSynth>(font, live);
}

const char* SystemSynthName() { return nullptr; }  // a sound font is needed

}  // namespace kit::internal
