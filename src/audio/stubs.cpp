// Placeholder until the audio modules land.
#include "audio/music_player.h"
#include "audio/sound_effects.h"

namespace SoundEffects {
bool Load() { return true; }
void Play(const std::string&, double, double, double, double, double) {}
void Update() {}
}  // namespace SoundEffects
namespace MusicPlayer {
bool LoadBgmList() { return true; }
bool LoadMeList() { return true; }
bool PlayById(int) { return true; }
bool PlayByName(const std::string&) { return true; }
void Stop() {}
void Update() {}
}  // namespace MusicPlayer
