#pragma once
// MIDI background music by name or id, and the music effects.
#include <functional>
#include <optional>
#include <string>

namespace MusicPlayer {
// Songs asked for by a name or id that is not listed are reported here; app
// hands over the game's error report. Without one they go unreported.
void SetErrorReport(std::function<void(const std::string&)> report);
bool LoadBgmList();
bool LoadMeList();
bool PlayById(int id);
bool PlayByName(const std::string& name);
void Stop();
void Update();

// What the player holds, for tests and tools.
int CurrentBgm();  // the id started last, or -1 when no song is current
std::optional<int> BgmId(const std::string& name);
bool IsBgmRegistered(int id);
int MeSound(int id);  // the kit sound of the effect under id, or -1
// Forgets every list and the current song, as at start-up (tests run many sessions in one process).
void Reset();
}  // namespace MusicPlayer
