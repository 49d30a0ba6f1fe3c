// The page's synthesiser: the page hands over the FluidSynth build for
// WebAssembly that js-synthesizer ships, as Module.quillorbSynth, with the
// sound font already loaded (web/page.js). A browser has no system MIDI device.
#include <emscripten.h>

#include "kit/platform/system_midi.h"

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

std::unique_ptr<SystemMidiOut> OpenSystemMidiOut(std::string& why) {
  why = "a browser has no MIDI device of its own";
  return nullptr;
}

bool PageSynthOpen(int rate, float gain) { return quillorb_synth_open(rate, gain) != 0; }
void PageSynthMessage(int status, int data1, int data2) { quillorb_synth_message(status, data1, data2); }
void PageSynthReset() { quillorb_synth_reset(); }
void PageSynthNotesOff() { quillorb_synth_notes_off(); }
void PageSynthRender(float* left, float* right, int frames) { quillorb_synth_render(left, right, frames); }

}  // namespace kit::internal
