// The system's MIDI synthesiser on Windows (the platform's MIDI mapper) as
// the songs' synthesiser. Without a MIDI device the songs play into silence,
// as with a missing sound font, and the game says so once.
#include <cstdio>

#include "kit/platform/log.h"
#include "kit/platform/system_midi.h"
#include "kit/sound/midi.h"
#include "kit/sound/synth_winmm.h"

namespace kit::internal {
namespace {

constexpr const char* kMapper = "the MIDI mapper";

class DeviceOut final : public MidiOut {
 public:
  explicit DeviceOut(std::unique_ptr<SystemMidiOut> device) : device_(std::move(device)) {}
  void Send(std::uint32_t message) override {
    if (device_) device_->Send(message);
  }
  Clock::time_point Now() override { return Clock::now(); }

 private:
  std::unique_ptr<SystemMidiOut> device_;
};

}  // namespace

const char* SystemSynthName() { return kMapper; }

std::unique_ptr<SoundFontSynth> LoadSynth(const std::string&, int rate) {
  std::string why;
  std::unique_ptr<SystemMidiOut> device = OpenSystemMidiOut(why);
  if (!device) {
    LogFailure("opening " + std::string(kMapper), why.c_str());
    std::fprintf(stderr, "quillorb: no MIDI device to play the music (%s); the music stays silent\n", why.c_str());
  }
  auto synth = std::make_unique<WinmmSynth>(std::make_unique<DeviceOut>(std::move(device)), rate,
                                            [] { return MidiMasterVolume(); });
  synth->SetName(kMapper);
  return synth;
}

}  // namespace kit::internal
