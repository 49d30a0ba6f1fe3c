/*
 * Plays a recorded run back into the game by replacing its input, random seed, clock and window
 * focus. BeginRun sets the start, Inject gives one complete input state at a time, and EndRun
 * drops the injected input and the start level. Cursor walks the recorded spans, while Checker
 * compares digests with the run's checkpoints.
 */
#include "replay/feed.h"

#include <optional>

#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/sim_hooks.h"
#include "kit/platform/resets.h"
#include "shared/game_state.h"

namespace replay {
namespace {

std::optional<int> startLevel;

}  // namespace

void DriveClockByPasses(const long& passes) {
  // Multiplying before dividing keeps rounding from adding up: passes 1, 2, 3 give 1016, 1033,
  // 1050. The counter is held by reference, so it must outlive the drive.
  kit::DriveClock([&passes] { return static_cast<int>(1000 + passes * 1000 / 60); }, [] {});
}

void BeginRun(const Run& run) {
  kit::SeedRandom(run.seed);
  kit::ForceWindowActive(1);
  const bool pad = !run.spans.empty() && run.spans.front().input.padPresent;
  kit::InjectJoypad(pad, 0, 0, 0);
  GameState.frameCount = 0;
  startLevel = run.hasLevel ? std::optional<int>(run.level) : std::nullopt;
}

void ApplyStartLevel() {
  if (startLevel) GameState.level = *startLevel;
}

void Inject(const Input& input) {
  kit::ClearInjectedKeys();
  for (std::uint8_t key : input.keys) kit::InjectKey(key, true);
  kit::InjectJoypad(input.padPresent, input.padMask, input.stickX, input.stickY);
  kit::ForceWindowActive(input.focused ? 1 : 0);
}

void InjectNothing() {
  kit::ClearInjectedKeys();
  kit::InjectJoypad(false, 0, 0, 0);
}

// Injected input is dropped first, so that playback is not taken for the watcher; Inject has to
// run again before playback goes on.
Watcher WatcherInput() {
  InjectNothing();
  std::uint8_t keys[256];
  if (kit::ReadKeyStates(keys) != 0) return Watcher::Nothing;
  if (keys[kit::kKeyEscape]) return Watcher::End;
  if (keys[kit::kKeyP] || keys[kit::kKeyPause]) return Watcher::Pause;
  for (int k = 0; k < 256; ++k)
    if (keys[k]) return Watcher::Held;
  return kit::AnyInput() ? Watcher::Held : Watcher::Nothing;
}

void EndRun() {
  kit::ClearInjectedKeys();
  kit::ClearInjectedJoypad();
  kit::ForceWindowActive(-1);
  kit::DriveClock({}, {});
  startLevel.reset();
}

const Input& Cursor::Next() {
  static const Input nothing;
  if (run_.spans.empty()) return nothing;
  if (AtEnd()) return run_.spans.back().input;
  const Input& input = run_.spans[span_].input;
  // A span of 3 frames serves three calls, the third moving on to the next; past the end the last
  // input repeats.
  if (++inSpan_ >= run_.spans[span_].frames) {
    ++span_;
    inSpan_ = 0;
  }
  return input;
}

// Relies on checkpoints in rising frame order; it leaves next_ alone, so asking changes nothing.
bool Checker::Due(std::uint32_t passes) const {
  for (std::size_t i = next_; i < run_.checkpoints.size(); ++i) {
    if (run_.checkpoints[i].frame == passes) return true;
    if (run_.checkpoints[i].frame > passes) return false;
  }
  return false;
}

// Checkpoints whose pass has gone by are skipped uncounted. True also means that none was due, so
// only false reports a difference.
bool Checker::Check(std::uint32_t passes, const std::string& digest) {
  while (next_ < run_.checkpoints.size() && run_.checkpoints[next_].frame < passes) ++next_;
  if (next_ >= run_.checkpoints.size() || run_.checkpoints[next_].frame != passes) return true;
  ++checked;
  const bool same = run_.checkpoints[next_++].hash == DigestHash(digest);
  if (!same) {
    ++differing;
    if (firstDifference < 0) firstDifference = passes;
  }
  return same;
}

std::string RunTime(long passes) {
  // 223500 passes are 3725 seconds, shown as 1:02:05.
  const long seconds = passes / 60;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

std::string Strangeness(const Run& run) {
  // Without a recorded version nothing is compared; otherwise only the first mismatch is named.
  if (run.gameVersion.empty()) return "";
  if (run.gameVersion != GameVersion())
    return "it was recorded by Quillorb " + run.gameVersion + ", and this is " + GameVersion();
  if (run.build != LogicBuildHash()) return "it was recorded by another build of Quillorb " + run.gameVersion;
  if (run.resources != ResourcesHash()) return "it was recorded with other game data (res/)";
  return "";
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith startLevelReset{kit::ResetStep::kState, [] { startLevel.reset(); }};
}  // namespace

}  // namespace replay
