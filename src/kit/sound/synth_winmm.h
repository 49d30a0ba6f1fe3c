#pragma once
// The system's own MIDI synthesiser (Windows' MIDI mapper, through winmm) as
// the sequencer's synthesiser. The sequencer runs ahead on the audio thread,
// a buffer at a time; each message is stamped with the song's frame it falls
// on and sent by a thread of its own when that frame is heard, so the
// system's synthesiser plays in time with the mix rather than a buffer at a
// time. The calls to winmm sit behind MidiOut, so the logic can be tested
// anywhere (synth_winmm.cpp); the real device is in synth_winmm_device.cpp.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kit/sound/synth.h"

namespace kit::internal {

class MidiOut {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~MidiOut() = default;
  // One short message: status in the low byte, then the two data bytes.
  virtual void Send(std::uint32_t message) = 0;
  virtual Clock::time_point Now() = 0;
};

class WinmmSynth final : public SoundFontSynth {
 public:
  // How far behind the sequencer the messages are heard: a little more than
  // the audio device's buffer, which the sequencer fills ahead.
  static constexpr auto kLatency = std::chrono::milliseconds(60);
  // Rendering this far behind the clock (a pause, a stalled audio thread)
  // starts the timing afresh instead of sending a burst of late messages.
  static constexpr auto kResync = std::chrono::milliseconds(200);
  // The last stretch before a message's time, spent yielding rather than
  // sleeping: a timed wait may wake this much late.
  static constexpr auto kSpin = std::chrono::microseconds(1500);

  // volume gives the master volume (-127 to 0) each time messages are sent.
  WinmmSynth(std::unique_ptr<MidiOut> out, int rate, std::function<int()> volume, bool ownThread = true);
  ~WinmmSynth() override;
  // The name the player's font check knows it by (SystemSynthName).
  void SetName(std::string name) { font_ = std::move(name); }

  void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
  void Reset() override;
  void NotesOff() override;
  void Silence() override;
  void Render(float* left, float* right, int frames) override;

  // Sends everything due by now; the time the next message is due, or none.
  // The thread calls it; a test calls it itself.
  std::optional<MidiOut::Clock::time_point> SendDue();

 private:
  struct Due {
    MidiOut::Clock::time_point at;
    std::uint32_t message;
  };
  void Queue(std::uint32_t message);  // at the current frame
  void QueueAllOff(bool resetControllers);
  void SendVolume(int channel);  // the channel's volume under the master volume
  void Run();

  std::unique_ptr<MidiOut> out_;
  int rate_;
  std::function<int()> volume_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Due> due_;
  bool stopping_ = false;
  // The sequencer's clock: frames rendered, and when frame anchorFrame_ is heard.
  std::int64_t frame_ = 0;
  std::int64_t anchorFrame_ = 0;
  MidiOut::Clock::time_point anchorTime_{};
  bool anchored_ = false;
  // Sender side: each channel's volume as the song set it, and the master
  // volume it was last sent under.
  std::uint8_t channelVolume_[16];
  int sentMaster_ = 0;
  std::thread sender_;
};

// The master volume's level (0 to 1) as a channel volume: General MIDI's
// volume controller is heard as its square, so the root keeps the level linear.
std::uint8_t ScaledChannelVolume(std::uint8_t songVolume, int masterVolume);

}  // namespace kit::internal
