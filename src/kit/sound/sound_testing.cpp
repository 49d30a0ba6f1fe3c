#include "kit/sound/sound_testing.h"

#include "kit/sound/sound_internal.h"

namespace kit {

void SetSoundFontPathForTesting(const std::string& path) { internal::SetSoundFontPath(path); }
int MidiStartCountForTesting() { return internal::MidiStartCount(); }
std::int64_t MidiPositionForTesting() { return internal::MidiPosition(); }
void RenderMidiForTesting(std::int16_t* out, int frames) { internal::RenderMidi(out, frames); }
bool IsSoundDecodedForTesting(int handle) { return internal::IsSoundDecoded(handle); }

}  // namespace kit
