// libFuzzer target for the MIDI file reader (src/kit/sound/midi_file.cpp, which needs
// nothing else): any bytes must be read without a crash, a hang or a read past
// the end, and every song accepted must be one the player can sequence (a
// song that sounds no note included: it plays as silence).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/sound/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto song = kit::ParseMidiFile(data, size);
  if (song.has_value() != kit::IsPlayableMidiFile(data, size)) std::abort();
  if (!song) return 0;
  if (!(song->lengthSeconds >= 0.0) || song->lengthSeconds > kit::kMaxMidiSongSeconds) std::abort();
  double previous = 0.0;
  for (const kit::MidiEvent& event : song->events) {
    if (event.seconds < previous || event.seconds > song->lengthSeconds) std::abort();
    if (event.status < 0x80 || event.status > 0xEF || event.data1 > 0x7F || event.data2 > 0x7F) {
      std::abort();
    }
    previous = event.seconds;
  }
  return 0;
}
