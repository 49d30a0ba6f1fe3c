#pragma once
// Every run the game plays is recorded, from the start of the program to its
// end, as a replay in the replays folder (beside the save folder), the newest
// kKeptReplays kept. Recording never changes the play, and a replay that
// cannot be written costs only itself: the game plays on.
#include <string>

inline constexpr int kKeptReplays = 20;
inline constexpr const char* kReplaySuffix = ".qrp";

// The folder replays go to: beside the save folder unless set.
std::string ReplaysFolder();
void UseReplaysFolder(const std::string& folder);
// The newest replay the recording wrote there, or empty. Files of other
// names (a player's own copies) are never counted among the kept 20 nor removed.
std::string LastReplay();

// After the kit starts and before InitGame: seeds the game's random source
// with a seed the replay keeps.
void StartRecording();
// Once InitGame has read the save: the level the run starts at.
void RecordStartLevel();
// Before each main-loop pass: the input it is about to read.
void RecordPassInput();
// After each pass: a checkpoint now and then.
void RecordPassDone();
// Before the game shuts down: the last checkpoint, and the file written.
void FinishRecording();
