/*
 * Gathers the input of one run in memory and writes it as a replay when the run ends.
 * StartRecording clears the shared `recording` and seeds the random source; RecordPassInput and
 * RecordPassDone then bracket each pass, and FinishRecording encodes the run, writes it and
 * removes the oldest replays. File names carry the order: RecordedOrder turns them back into
 * numbers, both to find the newest and to choose what to drop.
 */
#include "app/replay_recording.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "app/program_keys.h"
#include "app/save_location.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/platform.h"
#include "kit/platform/replay_files.h"
#include "kit/platform/resets.h"
#include "kit/platform/window.h"
#include "replay/feed.h"
#include "replay/replay.h"
#include "replay/state_digest.h"
#include "shared/game_state.h"

namespace {

// `full` ends the taking of input for good, but what was taken before is still written. `passes`
// counts finished passes and numbers the checkpoints.
struct Recording {
  bool on = false;
  bool full = false;
  replay::Run run;
  std::uint32_t passes = 0;
};
Recording recording;
std::string chosenFolder;

// The pad's directions as the game reads them from a hat: folded into the
// mask, which the game counts the same way.
std::uint32_t HatBits(int angle) {
  // Hundredths of a degree, counter-clockwise from the right. A diagonal sets two bits, as
  // InSector in input_state.cpp does for an angle on a boundary.
  switch (angle) {
    case 0: return 1u << kit::kPadRight;
    case 4500: return (1u << kit::kPadRight) | (1u << kit::kPadUp);
    case 9000: return 1u << kit::kPadUp;
    case 13500: return (1u << kit::kPadUp) | (1u << kit::kPadLeft);
    case 18000: return 1u << kit::kPadLeft;
    case 22500: return (1u << kit::kPadLeft) | (1u << kit::kPadDown);
    case 27000: return 1u << kit::kPadDown;
    case 31500: return (1u << kit::kPadDown) | (1u << kit::kPadRight);
    default: return 0;
  }
}

// Whether the title's "any input" would hold for these keys and pad alone
// (kit::AnyInput's rule); if it holds in the game but not here, a mouse button
// did it, and the replay keeps it as key 0, which nothing else reads.
bool AnyInputFrom(const replay::Input& in) {
  bool alt = false, other = false;
  const auto& ignored = ProgramKeys();
  for (std::uint8_t key : in.keys) {
    // Alt sets `other` too, but the final test then refuses all the keys, so Alt+Enter does not
    // count. The pad is judged apart from this.
    if (key == kit::kKeyLeftAlt || key == kit::kKeyRightAlt) alt = true;
    if (key == kit::kKeyCapsLock || key == kit::kKeyKana || key == kit::kKeyKanji) continue;
    if (std::find(ignored.begin(), ignored.end(), key) != ignored.end()) continue;
    other = true;
  }
  return (other && !alt) || (in.padPresent && in.padMask != 0);
}

void Checkpoint() {
  replay::Run& run = recording.run;
  // FinishRecording asks for a closing checkpoint even if the last pass has just made one; this
  // keeps it from being stored twice.
  if (!run.checkpoints.empty() && run.checkpoints.back().frame == recording.passes) return;
  run.checkpoints.push_back(
      {recording.passes, replay::DigestHash(GameDigest(static_cast<int>(recording.passes)))});
}

// The order of the names the recording gives, "YYYYMMDD-HHMMSS[-N].qrp":
// their time, then N; -1 for any other name, which is the player's own and
// never counted among the kept nor removed.
long long RecordedOrder(const std::string& name) {
  const std::size_t suffix = std::string(kReplaySuffix).size();
  if (name.size() < 15 + suffix || name.compare(name.size() - suffix, suffix, kReplaySuffix) != 0) return -1;
  const std::string stem = name.substr(0, name.size() - suffix);
  // Demands a dash at index 8 and digits at the other 14 places.
  for (std::size_t i = 0; i < 15; ++i)
    if ((i == 8) != (stem[i] == '-') || (i != 8 && !std::isdigit(static_cast<unsigned char>(stem[i])))) return -1;
  long long n = 1;
  if (stem.size() > 15) {
    // N has one to four digits, so it stays below the 10000 that the stamp is multiplied by.
    if (stem[15] != '-' || stem.size() > 20 || stem.size() == 16) return -1;
    n = 0;
    for (std::size_t i = 16; i < stem.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return -1;
      n = n * 10 + (stem[i] - '0');
    }
  }
  long long stamp = 0;
  for (std::size_t i = 0; i < 15; ++i)
    if (i != 8) stamp = stamp * 10 + (stem[i] - '0');
  // "20000101-000000-2.qrp" gives 200001010000000002; without a suffix N is 1, so the first file
  // of a second comes before its "-2".
  return stamp * 10000 + n;
}

// The recording's own replays in the folder, oldest first.
std::vector<std::string> RecordedReplays(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : kit::FilesInFolder(folder, kReplaySuffix)) {
    if (RecordedOrder(name) < 0) continue;
    // A few dozen at most, nearly in order already (by name).
    names.push_back(name);
    // Insertion by number, because order by name differs: "-10" sorts before "-2" as text.
    for (std::size_t i = names.size() - 1; i > 0 && RecordedOrder(names[i]) < RecordedOrder(names[i - 1]); --i)
      std::swap(names[i], names[i - 1]);
  }
  return names;
}

std::string NewReplayPath(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "run";
  // UTC, so a change to or from summer time does not upset the order. If gmtime fails the stamp
  // stays "run", a name RecordedOrder refuses.
  if (const std::tm* utc = std::gmtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", utc);
  const auto existing = kit::FilesInFolder(folder, kReplaySuffix);
  std::string name = std::string(stamp) + kReplaySuffix;
  for (int n = 2; std::find(existing.begin(), existing.end(), name) != existing.end(); ++n)
    name = std::string(stamp) + "-" + std::to_string(n) + kReplaySuffix;
  return folder + "/" + name;
}

}  // namespace

std::string ReplaysFolder() {
  if (!chosenFolder.empty()) return chosenFolder;
  const std::string& save = SaveFolder();
  const auto slash = save.find_last_of('/');
  // "data/save" gives "data/replays"; a save folder without a slash, or an empty one, gives
  // "./replays".
  return (slash == std::string::npos ? std::string(".") : save.substr(0, slash)) + "/replays";
}

void UseReplaysFolder(const std::string& folder) { chosenFolder = folder; }

std::string LastReplay() {
  const std::string folder = ReplaysFolder();
  const auto names = RecordedReplays(folder);
  return names.empty() ? "" : folder + "/" + names.back();
}

void StartRecording() {
  recording = Recording{};
  recording.on = true;
  replay::Run& run = recording.run;
  run.gameVersion = replay::GameVersion();
  run.build = replay::LogicBuildHash();
  run.resources = replay::ResourcesHash();
  run.seed = std::random_device{}();
  // Must use the very seed stored in the run, or playback would draw other random numbers.
  kit::SeedRandom(run.seed);
}

void RecordStartLevel() {
  recording.run.hasLevel = true;
  recording.run.level = GameState.level;
}

void RecordPassInput() {
  if (!recording.on || recording.full) return;
  replay::Input in;
  std::uint8_t keys[256];
  if (kit::ReadKeyStates(keys) == 0) {
    // Starts at 1 because key 0 is kept for the mark set below.
    for (int k = 1; k < 256; ++k)
      if (keys[k]) in.keys.push_back(static_cast<std::uint8_t>(k));
  }
  in.focused = kit::IsWindowActive();
  in.padPresent = kit::JoypadCount() > 0;
  if (in.padPresent) {
    in.padMask = kit::JoypadMask();
    const int hat = kit::JoypadHatAngle(1);
    // The stick is read only when the hat is centred, the same precedence UpdateInput gives them.
    if (hat != -1) {
      in.padMask |= HatBits(hat);
    } else {
      kit::JoypadStick(in.stickX, in.stickY);
    }
  }
  if (kit::AnyInput() && !AnyInputFrom(in)) in.keys.insert(in.keys.begin(), 0);
  if (recording.run.spans.size() >= replay::kMaxSpans || !recording.run.Append(in)) recording.full = true;
}

void RecordPassDone() {
  if (!recording.on || recording.full) return;
  ++recording.passes;
  if (replay::CheckpointDue(recording.passes)) Checkpoint();
}

void FinishRecording() {
  if (!recording.on) return;
  recording.on = false;
  if (recording.passes == 0) return;
  // Once full, the game has played on past the last recorded input, so its present state would not
  // match the frame in `passes`.
  if (!recording.full) Checkpoint();
  const std::string folder = ReplaysFolder();
  std::string path;
  bool written = kit::MakeFolders(folder);
  if (written) {
    path = NewReplayPath(folder);
    written = kit::WriteWholeFile(path, replay::Encode(recording.run));
  }
  if (!written) {
    std::fprintf(stderr, "Quillorb: this run could not be kept as a replay in %s\n", folder.c_str());
    return;
  }
  const auto names = RecordedReplays(folder);
  // Runs only after a successful write. With 23 names, indexes 0 to 2 go; adding on the left
  // avoids unsigned wrap-around when there are fewer than 20.
  for (std::size_t i = 0; i + kKeptReplays < names.size(); ++i) kit::RemoveFile(folder + "/" + names[i]);
  kit::FlushWrittenFiles();
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith recordingReset{kit::ResetStep::kState, [] {
  recording = Recording{};
  chosenFolder.clear();
}};
}  // namespace
