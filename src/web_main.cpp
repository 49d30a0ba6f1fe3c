// The game in a browser: main.cpp's start-up and main-loop pass, paced on the
// page's animation frames (60 passes a second whatever the screen's rate; the
// time in between goes back to the browser). The page preloads res/ and the
// sound font and keeps ./save in IndexedDB (web/page.js); a level that rises
// is stored at once, as a closed tab never reaches the shutdown's save.
//
// Given arguments (the page passes its URL's query, web/page.js), it replays
// a run as the simulator does instead: a seed, an input script, the clock
// moving one frame per pass, every frame drawn unless --no-draw. This is how
// the browser check (tests/web/browser_test.js) puts on the canvas the very
// frames the native golden pictures show and compares the game's digests:
//   --seed N --frames N [--script FILE] [--every N] [--no-draw] [--save]
//   --replay FILE [--every N] [--no-draw]   a recorded run, checked against
//                         its checkpoints (Module.replay.checkpoints, .parted)
//   [--watch]             at the game's own pace, with the real clock, for a
//                         player watching a shared run (web/replay.js)
// A replay the page cannot use is told to Module.onReplayRefused(why).
//   [--pause-at F,F...]   stop after frame F with its picture on the canvas
//                         until the page clears Module.replay.paused
// The page reads the run's progress from Module.replay (passes, paused, done,
// digests) and the game's state from Module._quillorb_digest().
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/pause.h"
#include "app/replay_recording.h"
#include "app/save_file.h"
#include "app/save_location.h"
#include "kit/kit.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/platform.h"
#include "kit/platform/resets.h"
#include "kit/platform/sim_hooks.h"
#include "kit/platform/window.h"
#include "replay/feed.h"
#include "replay/replay_file.h"
#include "replay/state_digest.h"
#include "shared/game_state.h"

namespace {

// The state line the simulator prints, for the page and its test.
std::string lastDigest;

// The level as last stored: a boss beaten raises it mid-run, and a browser
// may drop the page any moment after, so the rise is stored there and then.
int storedLevel = 0;
void StoreRisenLevel() {
  if (GameState.level == storedLevel) return;
  storedLevel = GameState.level;
  SaveLevel();
}

// The page keeps at most this many digest lines of a run (the newest).
constexpr std::size_t kMaxDigests = 10000;

struct Replay {
  std::uint32_t seed = 1;
  long frames = 0;
  long every = 0;
  bool draw = true;
  bool save = false;
  std::set<long> pauses;
  std::string scriptText;
  bool hasScript = false;
  bool recorded = false;  // --replay: a recorded run with its checkpoints
  bool watch = false;
  bool watcherPaused = false;
  bool pauseHeld = false;
  replay::Run run;
  long frame = 0;  // passes run so far
};

void Refuse(const std::string& why) {
  std::fprintf(stderr, "quillorb: cannot play this replay: %s\n", why.c_str());
  // clang-format off
  EM_ASM({
    Module['replay']['error'] = UTF8ToString($0);
    if (Module['onReplayRefused']) Module['onReplayRefused'](UTF8ToString($0));
  }, why.c_str());
  // clang-format on
}

bool ReadNumber(const char* text, long long hi, long long& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > hi) return false;
  value = v;
  return true;
}

bool ParseReplay(int argc, char** argv, Replay& r) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    long long n = 0;
    if (arg == "--seed" && ReadNumber(v, 4294967295LL, n)) {
      r.seed = static_cast<std::uint32_t>(n), ++i;
    } else if (arg == "--frames" && ReadNumber(v, 100000000LL, n)) {
      r.frames = static_cast<long>(n), ++i;
    } else if (arg == "--every" && ReadNumber(v, 100000000LL, n) && n > 0) {
      r.every = static_cast<long>(n), ++i;
    } else if (arg == "--pause-at") {
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) {
        if (!ReadNumber(item.c_str(), 100000000LL, n)) return false;
        r.pauses.insert(static_cast<long>(n));
      }
      ++i;
    } else if (arg == "--script") {
      std::string error;
      if (!replay::ReadInputFile(v, r.scriptText, error)) {
        Refuse("cannot use the script " + std::string(v) + ": " + error);
        return false;
      }
      r.hasScript = true;
      ++i;
    } else if (arg == "--replay") {
      std::string error;
      if (!replay::LoadBinaryRun(v, r.run, error)) {
        Refuse(error);
        return false;
      }
      r.recorded = true;
      r.seed = r.run.seed;
      if (r.frames == 0) r.frames = r.run.Frames();
      ++i;
    } else if (arg == "--no-draw") {
      r.draw = false;
    } else if (arg == "--watch") {
      r.watch = true;
    } else if (arg == "--save") {
      r.save = true;
    } else {
      Refuse("unknown or incomplete option " + arg);
      return false;
    }
  }
  if (r.frames <= 0) {
    Refuse(r.recorded ? "it holds no passes" : "a replay needs a positive frame count (frames=N)");
    return false;
  }
  if (r.hasScript) {
    InputScript script;
    std::string error;
    if (!script.Parse(r.scriptText, error)) {
      Refuse("cannot use the script: " + error);
      return false;
    }
    r.run = replay::Run{};
    r.run.seed = r.seed;
    replay::AppendScript(script, static_cast<std::uint32_t>(r.frames), r.run);
  } else if (!r.recorded) {
    r.run.Append(replay::Input{}, static_cast<std::uint32_t>(r.frames));
  }
  r.run.seed = r.seed;
  return true;
}

void Tell(const std::string& digest) {
  // clang-format off
  EM_ASM({
    const digests = Module['replay']['digests'];
    digests.push(UTF8ToString($0));
    if (digests.length > $1) digests.shift();
  }, digest.c_str(), kMaxDigests);
  // clang-format on
}

// A checkpoint of a recorded run, as the page reads it: its frame, whether the
// state matched, the digest line; the first that differs sets .parted.
void TellCheckpoint(long frame, bool same, const std::string& digest) {
  // clang-format off
  EM_ASM({
    const replay = Module['replay'];
    replay['checkpoints'].push({'frame': $0, 'same': !!$1, 'digest': UTF8ToString($2)});
    if (!$1 && replay['parted'] === undefined) replay['parted'] = UTF8ToString($3);
  }, frame, same ? 1 : 0, digest.c_str(), replay::RunTime(frame).c_str());
  // clang-format on
}

// As many passes as fit in a few milliseconds, so a long run goes faster than
// the page's frames; a pause frame ends the batch with its picture shown.
bool ReplayBatch(Replay& r, replay::Cursor& cursor, replay::Checker& checker) {
  // clang-format off
  if (EM_ASM_INT({ return Module['replay']['paused'] ? 1 : 0; })) return true;
  // clang-format on
  const double until = emscripten_get_now() + 12.0;
  LoopOptions loop;
  loop.pace = r.watch;
  while (r.frame < r.frames) {
    if (r.watch) {
      const replay::Watcher watcher = replay::WatcherInput();
      if (watcher == replay::Watcher::End) break;
      if (watcher == replay::Watcher::Pause && !r.pauseHeld) r.watcherPaused = !r.watcherPaused;
      r.pauseHeld = watcher == replay::Watcher::Pause;
      if (r.watcherPaused || watcher != replay::Watcher::Nothing) return kit::PumpEvents() != -1;
    }
    loop.draw = r.draw || r.pauses.count(r.frame) > 0;
    replay::Inject(cursor.Next());
    const bool goOn = MainLoopPass(loop);
    StoreRisenLevel();
    const bool pause = r.pauses.count(r.frame) > 0;
    ++r.frame;
    const auto passes = static_cast<std::uint32_t>(r.frame);
    if (r.recorded && checker.Due(passes)) {
      const std::string digest = GameDigest(static_cast<int>(r.frame));
      TellCheckpoint(r.frame, checker.Check(passes, digest), digest);
    }
    // clang-format off
    EM_ASM({ Module['replay']['passes'] = $0; }, r.frame);
    // clang-format on
    if (!goOn) break;
    if (r.every > 0 && r.frame % r.every == 0 && r.frame < r.frames) Tell(GameDigest(static_cast<int>(r.frame)));
    if (pause) {
      // clang-format off
      EM_ASM({ Module['replay']['paused'] = true; });
      // clang-format on
      return true;
    }
    if (r.watch || emscripten_get_now() > until) return true;
  }
  lastDigest = GameDigest(static_cast<int>(r.frame));
  Tell(lastDigest);
  return false;
}

int RunReplay(int argc, char** argv) {
  static Replay replay;
  // clang-format off
  EM_ASM({
    const replay = {};  // no commas here: EM_ASM is a macro
    replay['passes'] = 0;
    replay['paused'] = false;
    replay['done'] = false;
    replay['digests'] = [];
    replay['checkpoints'] = [];
    Module['replay'] = replay;
  });
  // clang-format on
  if (!ParseReplay(argc, argv, replay)) {
    // clang-format off
    EM_ASM({ Module['replay']['failed'] = true; });
    // clang-format on
    return 2;
  }
  SetSavingEnabled(replay.save);
  if (!replay.watch) replay::DriveClockByPasses(replay.frame);
  if (StartKitAndDevices() != 0) return -1;
  replay::BeginRun(replay.run);
  InitGame();
  storedLevel = GameState.level;
  static replay::Cursor cursor(replay.run);
  static replay::Checker checker(replay.run);
  kit::RunFrames([] { return ReplayBatch(replay, cursor, checker); },
                 [] {
                   ShutdownGame();
                   // clang-format off
                   EM_ASM({ Module['replay']['done'] = true; });
                   // clang-format on
                 });
  return 0;
}

// The player's passes on the page's animation frames. A frame that comes
// before the next pass is due gives its time back; a pass runs at most once a
// frame, so after a stall (a hidden tab, a busy machine) the game goes on from
// now instead of rushing through what it missed. A pass that ends after the
// next was due has the next one's drawing skipped, six at most in a row, as
// the desktop's pacing does (app/frame_pacing.cpp).
constexpr double kPassMs = 1000.0 / 60.0;
// Animation frames come a little early or late: a pass this close to its time runs.
constexpr double kEarlyMs = 4.0;
struct Pacing {
  double due = 0;
  bool drawNext = true;
  int skipped = 0;
  bool pauseAsked = false;  // the page was hidden: pause as P would
  bool pressedLast = false;  // P was pressed last pass: let it go for one first
};
Pacing pacing;

bool PlayerPass() {
  // A hidden page plays no passes: some browsers (Firefox) still call it on
  // a slow timer there, where the window has lost its focus and the pause the
  // page asked for would not be seen. The pass on return pauses.
  // clang-format off
  if (EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0) {
    // clang-format on
    pacing.due = 0;
    return true;
  }
  const double now = emscripten_get_now();
  if (pacing.due == 0 || now - pacing.due > kPassMs) pacing.due = now;
  if (now < pacing.due - kEarlyMs) return true;
  LoopOptions loop;
  loop.pace = false;
  loop.draw = pacing.drawNext;
  // The game's own pause, as a press of P, held for this one pass. Keys
  // count only while the window has the focus, which a page coming back may
  // take a moment to regain: the press waits for it, and is asked again
  // until the pause holds.
  const bool onStage = GameState.scene == Scene::Stage && !IsPaused();
  if (!onStage) pacing.pauseAsked = false;
  const bool pressP = pacing.pauseAsked && onStage && kit::IsWindowActive() && !pacing.pressedLast;
  pacing.pressedLast = pressP;
  if (pressP) kit::InjectKey(kit::kKeyP, true);
  RecordPassInput();
  const bool goOn = MainLoopPass(loop);
  RecordPassDone();
  if (pressP) kit::InjectKey(kit::kKeyP, false);
  StoreRisenLevel();
  pacing.due += kPassMs;
  const bool late = emscripten_get_now() > pacing.due + 1.0;
  pacing.drawNext = !(late && pacing.skipped < 6);
  pacing.skipped = pacing.drawNext ? 0 : pacing.skipped + 1;
  // clang-format off
  EM_ASM({
    Module['passes'] = (Module['passes'] || 0) + 1;  // the page's and its test's count
    // The first picture is out: the page's figure of how soon the title shows.
    if (Module['firstFrameMs'] === undefined) Module['firstFrameMs'] = performance.now();
  });
  // clang-format on
  return goOn;
}

void StartPlayer() {
  pacing = Pacing{};
  if (StartKitAndDevices() != 0) return;
  GameState.frameCount = 0;
  // Every run is recorded into the save's own store (app/replay_recording.h).
  UseReplaysFolder(SaveFolder() + "/replays");
  StartRecording();
  InitGame();
  RecordStartLevel();
  storedLevel = GameState.level;
  kit::RunFrames(PlayerPass, [] {
    FinishRecording();
    ShutdownGame();
  });
}

}  // namespace

// The game's state as the simulator's digest line, for the page and its test.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillorb_digest() {
  lastDigest = GameDigest(GameState.frameCount);
  return lastDigest.c_str();
}

// The page hid: the stage pauses at the next pass, as P does.
extern "C" EMSCRIPTEN_KEEPALIVE void quillorb_ask_pause() { pacing.pauseAsked = true; }
extern "C" EMSCRIPTEN_KEEPALIVE int quillorb_paused() { return IsPaused() ? 1 : 0; }
// On the title every plain key is the game's (it starts the stage); the page asks.
extern "C" EMSCRIPTEN_KEEPALIVE int quillorb_on_title() { return GameState.scene == Scene::Title ? 1 : 0; }

// Another run after Escape ended one, in the same page: the program as it
// starts, with the level read back from the save.
extern "C" EMSCRIPTEN_KEEPALIVE void quillorb_play_again() {
  kit::ResetProgramState();
  StartPlayer();
}

int main(int argc, char** argv) {
  if (argc > 1) return RunReplay(argc, argv);
  StartPlayer();
  return 0;
}
