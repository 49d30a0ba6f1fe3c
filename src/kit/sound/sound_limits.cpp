#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kit/platform/files.h"
#include "kit/platform/log.h"
#include "kit/platform/regular_file.h"
#include "kit/sound/sampled_sound_internal.h"

namespace kit::internal {
namespace {

// Limits no sound of a game comes near (with the rates of
// sampled_sound_internal.h), checked in the file's header before
// anything is decoded: past them a file is refused like one that cannot be
// read. The decoder would otherwise take whatever the header asks for (a
// 6 MB file at 1000 Hz decodes to over a gigabyte, past what the mixer's
// 32-bit sizes hold).
constexpr int kMaxSoundChannels = 8;
constexpr std::uint64_t kMaxSoundSeconds = 300;
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{128} << 20;  // also the largest file read
// Enough to hold a WAV's chunk headers, or an Ogg stream's last page whole.
constexpr std::size_t kProbeBytes = 65536 + 512;

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe32(p) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

bool Has(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  return at + text.size() <= bytes.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// A WAV file's format and the length of its samples, from its chunk headers.
std::string MeasureWav(const std::vector<std::uint8_t>& head, std::uint64_t fileSize, SoundShape& shape) {
  std::uint64_t pos = 12;
  int bits = 0;
  bool format = false;
  while (pos + 8 <= head.size()) {
    const std::uint8_t* chunk = head.data() + pos;
    const std::uint32_t length = ReadLe32(chunk + 4);
    if (Has(head, pos, "fmt ")) {
      if (length < 16 || pos + 8 + 16 > head.size()) return "a broken format chunk";
      shape.channels = chunk[10] | (chunk[11] << 8);
      shape.rate = static_cast<int>(std::min<std::uint32_t>(ReadLe32(chunk + 12), INT32_MAX));
      bits = chunk[22] | (chunk[23] << 8);
      format = true;
    } else if (Has(head, pos, "data")) {
      if (!format) return "samples before their format";
      const std::uint64_t bytes = std::min<std::uint64_t>(length, fileSize - std::min(fileSize, pos + 8));
      // Compressed WAVs (ADPCM) hold 4 bits a sample and decode to 16.
      const std::uint64_t frameBits = static_cast<std::uint64_t>(std::max(bits, 4)) * std::max(shape.channels, 1);
      shape.frames = bytes * 8 / frameBits;
      shape.sourceBytes = shape.frames * std::max(shape.channels, 1) * std::max(2, (bits + 7) / 8);
      return {};
    }
    pos += 8 + static_cast<std::uint64_t>(length) + (length & 1);
  }
  return "no samples within its first 64 KB";
}

// An Ogg stream's channels and rate from its first header, and its length
// from the position its last page ends at.
std::string MeasureOgg(const std::vector<std::uint8_t>& head, const std::vector<std::uint8_t>& tail,
                       SoundShape& shape) {
  static constexpr std::string_view kVorbis("\x01vorbis", 7);
  const auto headEnd = head.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(head.size(), 4096));
  auto found = std::search(head.begin(), headEnd, kVorbis.begin(), kVorbis.end());
  std::size_t at = static_cast<std::size_t>(found - head.begin());
  if (found != headEnd && at + 16 <= head.size()) {
    shape.channels = head[at + 11];
    shape.rate = static_cast<int>(std::min<std::uint32_t>(ReadLe32(head.data() + at + 12), INT32_MAX));
  } else {
    static constexpr std::string_view kOpus("OpusHead");
    found = std::search(head.begin(), headEnd, kOpus.begin(), kOpus.end());
    at = static_cast<std::size_t>(found - head.begin());
    if (found == headEnd || at + 10 > head.size()) return "neither Vorbis nor Opus";
    shape.channels = head[at + 9];
    shape.rate = 48000;  // Opus always decodes at 48 kHz, and counts its length so
  }
  for (std::size_t page = tail.size() >= 14 ? tail.size() - 14 + 1 : 0; page-- > 0;) {
    if (!Has(tail, page, "OggS")) continue;
    const std::uint64_t granule = ReadLe64(tail.data() + page + 6);
    if (granule == ~std::uint64_t{0}) continue;  // a page where no packet ends
    shape.frames = granule;
    shape.sourceBytes = granule * static_cast<std::uint64_t>(std::max(shape.channels, 1)) * 4;
    return {};
  }
  return "no length in its last page";
}

// Up to count bytes of the file from the given offset; fewer where it ends
// or a read fails.
std::vector<std::uint8_t> ReadAt(int fd, std::uint64_t from, std::size_t count) {
  return ReadFileAt(fd, from, count);
}

// Checks the header against the limits; empty when the file may be decoded.
std::string CheckSoundFile(int fd, std::uint64_t fileSize, SoundShape& shape) {
  if (fileSize == 0) return "an empty file";
  if (fileSize > kMaxDecodedBytes) return "a file over " + std::to_string(kMaxDecodedBytes >> 20) + " MB";
  const std::vector<std::uint8_t> head = ReadAt(fd, 0, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kProbeBytes)));
  std::string problem;
  if (Has(head, 0, "RIFF") && Has(head, 8, "WAVE")) {
    problem = MeasureWav(head, fileSize, shape);
  } else if (Has(head, 0, "OggS")) {
    const std::uint64_t tailFrom = fileSize - std::min<std::uint64_t>(fileSize, kProbeBytes);
    problem = MeasureOgg(head, ReadAt(fd, tailFrom, static_cast<std::size_t>(fileSize - tailFrom)), shape);
  } else {
    problem = "not a WAV or Ogg file";
  }
  if (!problem.empty()) return problem;
  if (shape.channels < 1 || shape.channels > kMaxSoundChannels) {
    return std::to_string(shape.channels) + " channels";
  }
  if (shape.rate < kMinSoundRate || shape.rate > kMaxSoundRate) return std::to_string(shape.rate) + " Hz";
  if (shape.frames == 0) return "not a single sample in it";
  if (shape.frames > kMaxSoundSeconds * static_cast<std::uint64_t>(shape.rate)) {
    return "longer than " + std::to_string(kMaxSoundSeconds) + " seconds";
  }
  // At most 300 s at 384 kHz here, so none of this comes near 64 bits.
  const std::uint64_t deviceBytes =
      shape.frames * kDeviceRate / static_cast<std::uint64_t>(shape.rate) * kBytesPerFrame;
  if (std::max(deviceBytes, shape.sourceBytes) > kMaxDecodedBytes) {
    return "it would decode to " + std::to_string(std::max(deviceBytes, shape.sourceBytes) >> 20) + " MB";
  }
  return {};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadSoundFile(const std::string& path, SoundShape& shape,
                                                       FileIdentity* info) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    LogFailure("reading " + path, "missing, empty, or not a regular file");
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  const std::optional<FileIdentity> identity = IdentifyOpenFile(fd);
  std::string problem = !identity ? "cannot be examined" : "";
  if (identity) *info = *identity;
  if (problem.empty()) problem = CheckSoundFile(fd, static_cast<std::uint64_t>(info->size), shape);
  if (problem.empty()) {
    const auto size = static_cast<std::size_t>(info->size);
    bytes = ReadAt(fd, 0, size);
    if (bytes->size() < size) {
      bytes.reset();
      problem = "a failed read";
    }
  }
  CloseFile(fd);
  if (!problem.empty()) LogFailure("refusing " + path, problem.c_str());
  return bytes;
}


}  // namespace kit::internal
