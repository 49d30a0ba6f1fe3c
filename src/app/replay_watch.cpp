/*
 * Plays a recorded run through the ordinary main loop, injecting one recorded input before each
 * pass and comparing state digests along the way. The run is loaded before the kit starts, so an
 * unusable file opens no game, and BeginRun comes before InitGame.
 */
#include "app/replay_watch.h"

#include <cstdio>

#include "app/application.h"
#include "app/replay_recording.h"
#include "app/save_file.h"
#include "kit/kit.h"
#include "kit/platform/clock.h"
#include "kit/platform/quit_requests.h"
#include "replay/feed.h"
#include "replay/replay_file.h"
#include "replay/state_digest.h"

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
  // Comes before InitGame, so SaveLevel returns early throughout the replay.
  SetSavingEnabled(false);
  if (StartKitAndDevices() != 0) return -1;
  replay::BeginRun(run);
  InitGame();
  replay::Cursor cursor(run);
  replay::Checker checker(run);
  bool paused = false, pauseHeld = false;
  std::uint32_t passes = 0;
  while (passes < run.Frames()) {
    const replay::Watcher watcher = replay::WatcherInput();
    if (watcher == replay::Watcher::End) break;
    // Flips only when the key goes down; `pauseHeld` stops a held key from flipping it again.
    if (watcher == replay::Watcher::Pause && !pauseHeld) paused = !paused;
    pauseHeld = watcher == replay::Watcher::Pause;
    // No input is taken from the cursor here, so the run resumes at the same pass. Events are
    // still pumped to notice a quit.
    if (paused || watcher != replay::Watcher::Nothing) {
      if (kit::PumpEvents() == -1 || kit::QuitRequested()) break;
      kit::SleepMs(16);
      continue;
    }
    replay::Inject(cursor.Next());
    const bool goOn = MainLoopPass();
    ++passes;
    // A mismatch does not stop playback; it is reported only while `differing` is 1.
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
