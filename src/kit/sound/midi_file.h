#pragma once
// Standard MIDI Files read into the channel messages a synthesiser plays, in
// time order. Pure: no device, no files; the songs' bytes come from the caller.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kit {

// One channel message (note off and on, key pressure, controller, program,
// channel pressure, pitch bend) at its time from the start of the song.
struct MidiEvent {
  double seconds = 0.0;
  std::uint8_t status = 0;  // 0x80..0xEF: the kind in the high nibble, the channel in the low one
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;  // 0 for the one-byte messages (program, channel pressure)
};

struct MidiSong {
  // Ordered by time; messages at the same time keep their track's order, and
  // earlier tracks come first.
  std::vector<MidiEvent> events;
  // Where the song ends, and loops: the end of its longest track.
  double lengthSeconds = 0.0;
};

// Larger files are refused rather than read: a song never needs that much.
inline constexpr std::size_t kMaxMidiFileSize = std::size_t{16} << 20;
// A song that would last longer than a day is taken as damaged.
inline constexpr double kMaxMidiSongSeconds = 24.0 * 60.0 * 60.0;

// Reads a whole file. Gives nothing unless it is playable: an "MThd" header
// (format 0, 1 or 2, at least one track, a usable time division) followed by
// at least as many "MTrk" chunks as the header counts, each lying wholly in
// the file (other chunks between them are skipped; bytes after the last track
// counted are ignored); every event of every track read without passing its
// chunk's end (delta times and the lengths of meta and system-exclusive events
// as variable-length quantities of at most four bytes, running status, data
// bytes below 0x80, tempo events of three bytes); and a length of at most
// kMaxMidiSongSeconds. A song that sounds no note is whole all the same and
// plays as silence; one whose tracks all end at their start lasts no time.
std::optional<MidiSong> ParseMidiFile(const std::uint8_t* data, std::size_t size);

bool IsPlayableMidiFile(const std::uint8_t* data, std::size_t size);

}  // namespace kit
