#include "app/replay_watch.h"

#include <cstdio>

#include "app/application.h"
#include "app/replay_recording.h"
#include "app/save_file.h"
#include "kit/kit.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/quit_requests.h"
#include "replay/feed.h"
#include "replay/replay_file.h"
#include "replay/state_digest.h"

namespace {

enum class Watcher { Nothing, Held, Pause, End };

// The watcher's own keys and buttons, with the run's taken away: Escape ends,
// a press of P or Pause pauses or goes on, and while anything is held the
// run waits, so none of it reaches the game.
Watcher WatcherInput() {
  replay::InjectNothing();
  std::uint8_t keys[256];
  if (kit::ReadKeyStates(keys) != 0) return Watcher::Nothing;
  if (keys[kit::kKeyEscape]) return Watcher::End;
  if (keys[kit::kKeyP] || keys[kit::kKeyPause]) return Watcher::Pause;
  for (int k = 0; k < 256; ++k)
    if (keys[k]) return Watcher::Held;
  return kit::AnyInput() ? Watcher::Held : Watcher::Nothing;
}

}  // namespace

int WatchReplay(const std::string& what) {
  const std::string path = what == "last" ? LastReplay() : what;
  if (path.empty()) {
    std::fprintf(stderr, "quillorb: no replay has been recorded yet (in %s)\n", ReplaysFolder().c_str());
    return 2;
  }
  replay::Run run;
  std::string error;
  if (!replay::LoadRun(path, 0, run, error)) {
    std::fprintf(stderr, "quillorb: cannot play the replay %s: %s\n", path.c_str(), error.c_str());
    return 2;
  }
  if (const std::string odd = replay::Strangeness(run); !odd.empty())
    std::fprintf(stderr, "quillorb: %s: %s, so it may part from this version\n", path.c_str(), odd.c_str());
  SetSavingEnabled(false);
  if (StartKitAndDevices() != 0) return -1;
  replay::BeginRun(run);
  InitGame();
  replay::Cursor cursor(run);
  replay::Checker checker(run);
  bool paused = false, pauseHeld = false;
  std::uint32_t passes = 0;
  while (passes < run.Frames()) {
    const Watcher watcher = WatcherInput();
    if (watcher == Watcher::End) break;
    if (watcher == Watcher::Pause && !pauseHeld) paused = !paused;
    pauseHeld = watcher == Watcher::Pause;
    if (paused || watcher != Watcher::Nothing) {
      if (kit::PumpEvents() == -1 || kit::QuitRequested()) break;
      kit::SleepMs(16);
      continue;
    }
    replay::Inject(cursor.Next());
    const bool goOn = MainLoopPass();
    ++passes;
    if (checker.Due(passes) && !checker.Check(passes, GameDigest(static_cast<int>(passes))) &&
        checker.differing == 1)
      std::fprintf(stderr, "quillorb: this replay parts from this version at %s\n",
                   replay::RunTime(passes).c_str());
    if (!goOn) break;
  }
  ShutdownGame();
  replay::EndRun();
  return 0;
}
