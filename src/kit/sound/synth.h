#pragma once
// The synthesiser the MIDI device plays its songs through: FluidSynth on the
// desktop, the FluidSynth build for WebAssembly in a browser, the system's
// MIDI device on Windows. Only this much
// of it is seen by the player.
#include <memory>
#include <string>

#include "kit/sound/midi_sequencer.h"

namespace kit::internal {

// The synthesiser's gain at full level: the level our songs were balanced at.
inline constexpr float kFullGain = 1.2f;

class SoundFontSynth : public MidiSequencer::Synth {
 public:
  const std::string& font() const { return font_; }

 protected:
  std::string font_;
};

// A synthesiser at the rate with the sound font loaded, or null when the font
// cannot be read (missing, damaged, or no memory for it).
std::unique_ptr<SoundFontSynth> LoadSynth(const std::string& font, int rate);

// The name of the system's own synthesiser where the music needs no sound
// font (Windows' MIDI mapper): it stands in the font's place. Null elsewhere.
const char* SystemSynthName();

}  // namespace kit::internal
