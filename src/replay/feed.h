#pragma once
// Playing a run again: its input put in place of the player's pass by pass,
// the clock moving a 60th of a second a pass, and the state checked against
// the run's checkpoints. The simulator, the page and the game's own --replay
// all play a run this way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/replay.h"

namespace replay {

// The clock reads 1000 + passes * 1000 / 60 ms, passes read at each look.
void DriveClockByPasses(const long& passes);
// Before InitGame: the run's seed, the window focused, its pad connected or
// not, the frame count at 0, and the run's level in place of the save's.
void BeginRun(const Run& run);
// Called by InitGame once the save is loaded: the level a replay started at.
void ApplyStartLevel();
// The pass's input in place of the player's.
void Inject(const Input& input);
// No key and no pad in place of the player's: what is left to read is the player's own.
void InjectNothing();
// The watcher's own keys and buttons, the run's taken away: Escape ends, P or
// Pause pauses or goes on, and while anything else is held the run waits, so
// none of it reaches the game.
enum class Watcher { Nothing, Held, Pause, End };
Watcher WatcherInput();
// The player's own input, clock and focus back.
void EndRun();

// The passes' inputs one after another.
class Cursor {
 public:
  explicit Cursor(const Run& run) : run_(run) {}
  bool AtEnd() const { return span_ >= run_.spans.size(); }
  // The next pass's input; the last one again at the end.
  const Input& Next();

 private:
  const Run& run_;
  std::size_t span_ = 0;
  std::uint32_t inSpan_ = 0;
};

// The run's checkpoints against the state as it is played again.
class Checker {
 public:
  explicit Checker(const Run& run) : run_(run) {}
  // Whether a checkpoint was taken after this many passes.
  bool Due(std::uint32_t passes) const;
  // Compares the state's digest line there; false where it differs.
  bool Check(std::uint32_t passes, const std::string& digest);
  long firstDifference = -1;  // passes at the first checkpoint that differed
  int checked = 0;
  int differing = 0;

 private:
  const Run& run_;
  std::size_t next_ = 0;
};

// Whether a recording takes a checkpoint after this many passes.
inline bool CheckpointDue(std::uint32_t passes) { return passes > 0 && passes % kCheckpointEvery == 0; }
// A count of passes as the time of the run, "1:23" (or "1:02:03").
std::string RunTime(long passes);
// Why a replay may not play as it was: another game version, build or data; empty when none.
std::string Strangeness(const Run& run);

}  // namespace replay
