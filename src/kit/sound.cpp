// Placeholder until the sound module lands.
#include "kit/sound.h"
#include "kit/internal.h"

namespace kit {
namespace internal {
void StopSound() {}
}  // namespace internal
int OpenAudioDevice() { return 0; }
void CloseAudioDevice() {}
void PlaySoundFileToEnd(const std::string&) {}
}  // namespace kit
