#include "kit/sound/midi_file.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

// A message or tempo change at its tick, before the tracks are merged and
// ticks are turned into seconds.
struct TickEvent {
  std::uint64_t tick = 0;
  bool isTempo = false;
  std::uint32_t tempo = 0;  // microseconds per quarter note, for a tempo change
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Reads one track chunk's bytes; every read checks the chunk's end.
class TrackReader {
 public:
  TrackReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }

  bool Byte(std::uint8_t& out) {
    if (pos_ >= size_) return false;
    out = data_[pos_++];
    return true;
  }

  // A variable-length quantity: seven bits a byte, at most four bytes.
  bool Quantity(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out = (out << 7) | (b & 0x7Fu);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }

  bool Skip(std::uint32_t length) {
    if (length > size_ - pos_) return false;
    pos_ += length;
    return true;
  }

  const std::uint8_t* Here() const { return data_ + pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Reads one track into out; gives its end tick, or false for a broken track.
bool ReadTrack(const std::uint8_t* data, std::size_t size, std::vector<TickEvent>& out,
               std::uint64_t& endTick) {
  TrackReader in(data, size);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!in.AtEnd()) {
    std::uint32_t delta = 0;
    std::uint8_t first = 0;
    if (!in.Quantity(delta) || !in.Byte(first)) return false;
    tick += delta;
    if (first == 0xFF) {  // meta event: type, length, data
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!in.Byte(type) || !in.Quantity(length)) return false;
      const std::uint8_t* body = in.Here();
      if (!in.Skip(length)) return false;
      if (type == 0x2F) break;  // end of track; anything after it is not played
      if (type == 0x51) {
        if (length != 3) return false;
        TickEvent tempo;
        tempo.tick = tick;
        tempo.isTempo = true;
        tempo.tempo = (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
        out.push_back(tempo);
      }
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {  // system exclusive: length, data; not played
      std::uint32_t length = 0;
      if (!in.Quantity(length) || !in.Skip(length)) return false;
      continue;
    }
    if (first > 0xF0) return false;  // system common and real-time bytes have no place in a file
    TickEvent event;
    event.tick = tick;
    std::uint8_t data1 = first;
    if (first & 0x80) {
      running = first;
      if (!in.Byte(data1)) return false;
    } else if (running == 0) {
      return false;  // a data byte with no status to run on
    }
    event.status = running;
    event.data1 = data1;
    const std::uint8_t kind = running & 0xF0;
    if (kind != 0xC0 && kind != 0xD0 && !in.Byte(event.data2)) return false;
    if ((event.data1 | event.data2) & 0x80) return false;
    out.push_back(event);
  }
  endTick = tick;
  return true;
}

}  // namespace

std::optional<MidiSong> ParseMidiFile(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 14 || size > kMaxMidiFileSize) return std::nullopt;
  if (std::memcmp(data, "MThd", 4) != 0) return std::nullopt;
  const std::uint32_t headerLength = Be32(data + 4);
  const std::uint16_t format = Be16(data + 8);
  const std::uint16_t tracks = Be16(data + 10);
  const std::uint16_t division = Be16(data + 12);
  if (headerLength < 6 || headerLength > size - 8 || format > 2 || tracks == 0) return std::nullopt;

  // Seconds per tick at the default tempo of 120 quarters a minute, or the
  // fixed rate of a time code division (frames per second times ticks a frame).
  double secondsPerQuarter = 0.5;
  double ticksPerQuarter = 0.0;
  double fixedSecondsPerTick = 0.0;
  if (division & 0x8000) {
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (framesPerSecond <= 0 || ticksPerFrame == 0) return std::nullopt;
    const double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
    fixedSecondsPerTick = 1.0 / (rate * ticksPerFrame);
  } else {
    if (division == 0) return std::nullopt;
    ticksPerQuarter = division;
  }

  std::vector<TickEvent> events;
  std::uint64_t songEnd = 0;
  std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
  for (int found = 0; found < tracks;) {
    if (size - pos < 8) return std::nullopt;  // fewer tracks than the header counts
    const std::uint32_t length = Be32(data + pos + 4);
    if (length > size - pos - 8) return std::nullopt;
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      std::uint64_t end = 0;
      if (!ReadTrack(data + pos + 8, length, events, end)) return std::nullopt;
      songEnd = std::max(songEnd, end);
      ++found;
    }
    pos += 8 + static_cast<std::size_t>(length);
  }

  // Merge the tracks by tick (earlier tracks first at equal ticks), then walk
  // the tempo changes to give every message its time.
  std::stable_sort(events.begin(), events.end(),
                   [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  auto secondsPerTick = [&] {
    return fixedSecondsPerTick > 0 ? fixedSecondsPerTick : secondsPerQuarter / ticksPerQuarter;
  };
  MidiSong song;
  song.events.reserve(events.size());
  std::uint64_t tick = 0;
  double seconds = 0.0;
  for (const TickEvent& event : events) {
    seconds += static_cast<double>(event.tick - tick) * secondsPerTick();
    tick = event.tick;
    if (event.isTempo) {
      secondsPerQuarter = event.tempo / 1e6;
      continue;
    }
    song.events.push_back({seconds, event.status, event.data1, event.data2});
  }
  song.lengthSeconds = seconds + static_cast<double>(songEnd - tick) * secondsPerTick();
  // A song that sounds no note, or lasts no time, is still a song. Whatever
  // its length, the sequencer's bounded work a block keeps it harmless.
  if (!(song.lengthSeconds <= kMaxMidiSongSeconds)) return std::nullopt;
  return song;
}

bool IsPlayableMidiFile(const std::uint8_t* data, std::size_t size) {
  return ParseMidiFile(data, size).has_value();
}

}  // namespace kit
