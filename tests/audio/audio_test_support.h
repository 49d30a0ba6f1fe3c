#pragma once
// Helpers for the audio tests: a scratch working directory, and small WAV and
// MIDI files made on the spot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "kit/platform/log.h"
#include "kit/platform/message_box.h"
#include "kit/sound/sound.h"
#include "kit/test_support.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace audio_test {

using Bytes = std::string;

// Works in a fresh directory (so ./res/... is whatever the test writes) and
// removes it afterwards.
using ScratchDir = TempWorkDir;

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void PutLe(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutBe(Bytes& out, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV file holding a sine tone.
inline Bytes MakeWav(int rate, int channels, int frames, double toneHz = 440.0,
                     double amplitude = 0.5) {
  Bytes data;
  for (int i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * toneHz * i / rate)));
    for (int c = 0; c < channels; ++c) PutLe(data, static_cast<std::uint16_t>(sample), 2);
  }
  Bytes out = "RIFF";
  PutLe(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(out, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

// A WAV header of any format announcing dataBytes bytes of samples; the
// caller adds them (or extends the file sparsely).
inline Bytes WavHeader(int tag, int channels, std::uint32_t rate, int bits, std::uint32_t dataBytes) {
  Bytes out = "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, static_cast<std::uint32_t>(tag), 2);
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
  PutLe(out, static_cast<std::uint32_t>(std::max(1, channels * bits / 8)), 2);
  PutLe(out, static_cast<std::uint32_t>(bits), 2);
  out += "data";
  PutLe(out, dataBytes, 4);
  return out;
}

// A format-0 Standard MIDI File: a piano playing a few notes.
inline Bytes MakeMidi(int notes = 4) {
  Bytes track;
  for (int i = 0; i < notes; ++i) {
    track += Bytes{'\x00', '\x90', static_cast<char>(60 + i), '\x64'};
    track += Bytes{'\x60', '\x80', static_cast<char>(60 + i), '\x00'};
  }
  track += Bytes{'\x00', '\xFF', '\x2F', '\x00'};
  Bytes out = "MThd";
  PutBe(out, 6, 4);
  PutBe(out, 0, 2);   // format 0
  PutBe(out, 1, 2);   // one track
  PutBe(out, 96, 2);  // ticks per quarter note
  out += "MTrk";
  PutBe(out, static_cast<std::uint32_t>(track.size()), 4);
  return out + track;
}

inline std::string FixturePath(const std::string& name) {
  return std::string(QUILLORB_SOURCE_DIR) + "/tests/audio/fixtures/" + name;
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::uint32_t OggCrc(const Bytes& page) {
  std::uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The fixture with its last page saying the stream ends after `frames`, its
// checksum made right again, so only the length differs.
inline Bytes OggEndingAt(std::uint64_t frames) {
  Bytes ogg = ReadBytes(audio_test::FixturePath("tone22050.ogg"));
  const std::size_t last = ogg.rfind("OggS");
  for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>((frames >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = 0;
  const std::uint32_t crc = OggCrc(ogg.substr(last));
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return ogg;
}

// The kit started headless for a test that sets up its own audio.
class KitSession {
 public:
  KitSession() {
    kit::WindowSettings settings;
    started_ = kit::Start(settings) == 0;
  }
  ~KitSession() { kit::Shutdown(); }
  KitSession(const KitSession&) = delete;
  KitSession& operator=(const KitSession&) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// The kit started headless with its (dummy) audio device open, the log
// captured and error boxes collected instead of shown.
class AudioTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_EQ(kit::OpenAudioDevice(), 0);
    kit::CaptureLogForTesting(true);
    kit::SetErrorBoxSinkForTesting(
        [this](const std::string&, const std::string& text) { errorBoxes.push_back(text); });
  }
  void TearDown() override {
    kit::SetErrorBoxSinkForTesting(nullptr);
    kit::CaptureLogForTesting(false);
    KitTest::TearDown();
  }
  std::vector<std::string> errorBoxes;
};

}  // namespace audio_test
