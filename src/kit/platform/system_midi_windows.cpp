// The system's MIDI device on Windows: winmm's MIDI mapper, which plays
// through the device the user chose (the built-in General MIDI synthesiser
// unless another is set).
#include <windows.h>
#include <mmsystem.h>

#include "kit/platform/system_midi.h"

namespace kit::internal {
namespace {

class WinmmOut final : public SystemMidiOut {
 public:
  explicit WinmmOut(HMIDIOUT device) : device_(device) {
    timeBeginPeriod(1);  // a waiting sender wakes within a millisecond of a message's time
  }
  ~WinmmOut() override {
    midiOutReset(device_);
    midiOutClose(device_);
    timeEndPeriod(1);
  }
  void Send(std::uint32_t message) override { midiOutShortMsg(device_, message); }

 private:
  HMIDIOUT device_;
};

}  // namespace

std::unique_ptr<SystemMidiOut> OpenSystemMidiOut(std::string& why) {
  if (midiOutGetNumDevs() == 0) {
    why = "the system has no MIDI device";
    return nullptr;
  }
  HMIDIOUT device = nullptr;
  const MMRESULT opened = midiOutOpen(&device, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
  if (opened != MMSYSERR_NOERROR) {
    why = "winmm error " + std::to_string(opened);
    return nullptr;
  }
  return std::make_unique<WinmmOut>(device);
}

// No page here.
bool PageSynthOpen(int, float) { return false; }
void PageSynthMessage(int, int, int) {}
void PageSynthReset() {}
void PageSynthNotesOff() {}
void PageSynthRender(float*, float*, int) {}

}  // namespace kit::internal
