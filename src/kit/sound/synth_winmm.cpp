// The timing and the volume of the system's MIDI synthesiser
// (synth_winmm.h), apart from winmm itself: the tests drive it with a
// stand-in for the device and the clock.
#include "kit/sound/synth_winmm.h"

#include <algorithm>
#include <cmath>

namespace kit::internal {
namespace {

constexpr std::uint8_t kControl = 0xB0;
constexpr std::uint8_t kVolumeController = 7;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kResetControllers = 121;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr std::uint8_t kFullChannelVolume = 100;  // General MIDI's level for a channel at the start

std::uint32_t Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  return status | (static_cast<std::uint32_t>(data1) << 8) | (static_cast<std::uint32_t>(data2) << 16);
}

}  // namespace

std::uint8_t ScaledChannelVolume(std::uint8_t songVolume, int masterVolume) {
  const double level = std::clamp(masterVolume + 127, 0, 127) / 127.0;
  return static_cast<std::uint8_t>(std::lround(songVolume * std::sqrt(level)));
}

WinmmSynth::WinmmSynth(std::unique_ptr<MidiOut> out, int rate, std::function<int()> volume, bool ownThread)
    : out_(std::move(out)), rate_(rate), volume_(std::move(volume)) {
  std::fill(std::begin(channelVolume_), std::end(channelVolume_), kFullChannelVolume);
  sentMaster_ = volume_ ? volume_() : 0;
  if (ownThread) sender_ = std::thread([this] { Run(); });
}

WinmmSynth::~WinmmSynth() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    due_.clear();
  }
  wake_.notify_all();
  if (sender_.joinable()) sender_.join();
  // The end: nothing may keep sounding after the game.
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    out_->Send(Pack(kControl | channel, kAllSoundOff, 0));
    out_->Send(Pack(kControl | channel, kResetControllers, 0));
  }
}

void WinmmSynth::Queue(std::uint32_t message) {
  const MidiOut::Clock::time_point now = out_->Now();
  const auto sinceAnchor = std::chrono::duration_cast<MidiOut::Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(frame_ - anchorFrame_) / rate_));
  MidiOut::Clock::time_point at = anchorTime_ + sinceAnchor;
  if (!anchored_ || at + kResync < now + kLatency) {
    anchored_ = true;
    anchorFrame_ = frame_;
    anchorTime_ = now + kLatency;
    at = anchorTime_;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!due_.empty()) at = std::max(at, due_.back().at);  // never out of order
    due_.push_back({at, message});
  }
  wake_.notify_all();
}

void WinmmSynth::QueueAllOff(bool resetControllers) {
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    Queue(Pack(kControl | channel, kAllNotesOff, 0));
    if (resetControllers) Queue(Pack(kControl | channel, kResetControllers, 0));
  }
}

void WinmmSynth::Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  Queue(Pack(status, data1, data2));
}

void WinmmSynth::Reset() {
  QueueAllOff(true);
  // Programs back to the first, as a fresh synthesiser has them.
  for (std::uint8_t channel = 0; channel < 16; ++channel) Queue(Pack(0xC0 | channel, 0, 0));
}

void WinmmSynth::NotesOff() { QueueAllOff(false); }

void WinmmSynth::Silence() {
  // At once: the pause is seen and heard now, not a buffer later.
  std::lock_guard<std::mutex> hold(lock_);
  const MidiOut::Clock::time_point now = out_->Now();
  for (Due& waiting : due_) waiting.at = std::min(waiting.at, now);
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    due_.push_back({now, Pack(kControl | channel, kAllSoundOff, 0)});
  }
  anchored_ = false;  // the song goes on from a fresh start of the clock
  wake_.notify_all();
}

void WinmmSynth::Render(float* left, float* right, int frames) {
  // The system's synthesiser makes the sound: the mix gets silence.
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  frame_ += frames;
}

void WinmmSynth::SendVolume(int channel) {
  out_->Send(Pack(static_cast<std::uint8_t>(kControl | channel), kVolumeController,
                  ScaledChannelVolume(channelVolume_[channel], sentMaster_)));
}

std::optional<MidiOut::Clock::time_point> WinmmSynth::SendDue() {
  if (volume_) {
    const int master = volume_();
    if (master != sentMaster_) {
      sentMaster_ = master;
      for (int channel = 0; channel < 16; ++channel) SendVolume(channel);
    }
  }
  std::unique_lock<std::mutex> hold(lock_);
  const MidiOut::Clock::time_point now = out_->Now();
  while (!due_.empty() && due_.front().at <= now) {
    const std::uint32_t message = due_.front().message;
    due_.pop_front();
    hold.unlock();
    const std::uint8_t status = message & 0xFF;
    const std::uint8_t data1 = (message >> 8) & 0x7F;
    const int channel = status & 0x0F;
    if ((status & 0xF0) == kControl && data1 == kVolumeController) {
      channelVolume_[channel] = (message >> 16) & 0x7F;
      SendVolume(channel);
    } else {
      if ((status & 0xF0) == kControl && data1 == kResetControllers) channelVolume_[channel] = kFullChannelVolume;
      out_->Send(message);
      if ((status & 0xF0) == kControl && data1 == kResetControllers) SendVolume(channel);
    }
    hold.lock();
  }
  if (due_.empty()) return std::nullopt;
  return due_.front().at;
}

void WinmmSynth::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    hold.unlock();
    const std::optional<MidiOut::Clock::time_point> next = SendDue();
    hold.lock();
    if (stopping_) break;
    // The master volume is looked at every 20 ms even with nothing to send.
    const MidiOut::Clock::time_point now = out_->Now();
    const auto until = std::min(next.value_or(now + std::chrono::milliseconds(20)), now + std::chrono::milliseconds(20));
    if (until - now > kSpin) {
      wake_.wait_until(hold, until - kSpin);  // or sooner, when a message is queued
    } else {
      // A system's timed wait wakes a millisecond or more late: the last
      // stretch before a message is waited out by yielding.
      hold.unlock();
      while (out_->Now() < until) std::this_thread::yield();
      hold.lock();
    }
  }
}

}  // namespace kit::internal
