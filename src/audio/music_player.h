#pragma once
// MIDI background music by name or id, and the music effects.
#include <string>

namespace MusicPlayer {
bool LoadBgmList();
bool LoadMeList();
bool PlayById(int id);
bool PlayByName(const std::string& name);
void Stop();
void Update();
}  // namespace MusicPlayer
