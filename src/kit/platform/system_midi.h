#pragma once
// The synthesisers that live outside the game's own mix: the system's MIDI
// device (Windows' MIDI mapper, through winmm) and the page's synthesiser in
// a browser. The sound room's synthesisers (kit/sound/synth_*.cpp) reach them
// only through these calls.
#include <cstdint>
#include <memory>
#include <string>

namespace kit::internal {

// The system's MIDI output: one short message at a time (status in the low
// byte, then the two data bytes), sent as it is given.
class SystemMidiOut {
 public:
  virtual ~SystemMidiOut() = default;
  virtual void Send(std::uint32_t message) = 0;
};
// The MIDI mapper opened, or null with why set where there is none (or no
// such thing on this target).
std::unique_ptr<SystemMidiOut> OpenSystemMidiOut(std::string& why);

// The page's synthesiser (Module.quillorbSynth), in a browser only: opened at
// the rate with the gain, false where the page has none.
bool PageSynthOpen(int rate, float gain);
void PageSynthMessage(int status, int data1, int data2);
void PageSynthReset();
void PageSynthNotesOff();
void PageSynthRender(float* left, float* right, int frames);

}  // namespace kit::internal
