// quillorb-sim: runs the game's own main-loop pass headless, unpaced, from a
// seed and an input script, and prints a digest of the game's state.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/application.h"
#include "shared/game_state.h"
#include "app/save_file.h"
#include "kit/platform/clock.h"
#include "kit/platform/input.h"
#include "kit/platform/platform.h"
#include "kit/platform/sim_hooks.h"
#include "kit/sound/sound.h"
#include "kit/kit.h"
#include "object/player.h"
#include "replay/feed.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/state_digest.h"
#include "sim/random_input.h"

namespace {

// Printed word for word by --help. The digest's fields, the option ranges and the file limit are
// written out by hand here, so a change to GameDigest or to a check in ParseOptions needs the same
// change in this text.
constexpr const char* kUsage = R"(usage: quillorb-sim --seed N --frames N [options]
       quillorb-sim --replay FILE [options]

Runs Quillorb headless from its working directory (reading ./res and ./save as
the game does), frame by frame and as fast as it can, then prints a digest of
the game's state as its last line:

  frame=F scene=S level=L stageTimer=T health=H mana=M x=X y=Y player=P
  enemies=E boss=B bossHealth=BH items=I projectiles=J effects=K hash=HHHHHHHHHHHHHHHH

Options:
  --seed N            seed of the game's random source (default 1)
  --frames N          number of main-loop passes to run (required)
  --script FILE       input script: which keys and pad inputs are held when
                      (format below); without one, nothing is pressed
  --replay FILE       play a recorded run (a replay, or its text twin) with its
                      own seed, level and length, print a line at each of its
                      checkpoints:
                        checkpoint F same|DIFFERS: DIGEST
                      and exit with status 1 where one differs
  --record FILE       keep this run as a replay, with its checkpoints; a FILE
                      ending in .txt gets the readable twin (an input script)
  --every N           also print the digest after every N-th frame
  --snapshot LIST     write PNG pictures of the frames in LIST (comma-separated
                      frame numbers, counted from 0) as DIR/frame-NNNNNN.png
  --snapshot-dir DIR  where snapshots go (default .)
  --no-draw           skip all drawing (logic only, as on skipped frames)
  --draw-every N      draw only every N-th frame, the others logic only
  --save              let the run write ./save/level.dat as the game does
                      (off by default, so scripted runs never touch a save)
  --timing            print the time to the first presented frame and the
                      frames per second before the digest
  --paced             pace the run with the real clock at 60 frames per
                      second, as the game does, and report the passes made and
                      the processor time used
  --random-input      seeded random play instead of a script (never Escape),
                      and a report line before the digest:
                        soak: frames=F deaths=D kills=K level=L max-rss-mb=M
  --stage-from N      every run of the stage timeline, from the title or after
                      a boss, starts at stage frame N (the boss comes at 2700)
  --help              this text

The run stops early when Escape is pressed (as in the game) or the window closes.
Script and replay files must be plain files of at most 4 MB (status 2 otherwise).

Input scripts: one rule per line, FRAMES: INPUTS, '#' starts a comment.
  FRAMES  a frame (12), an inclusive range (12-40) or an open range (12-)
  INPUTS  z x c up down left right escape space enter p pause
                     keys by name (p and pause pause the stage)
          key:N      a key by its code (0..255)
          pad:B      joypad input bit B (0 down, 1 left, 2 right, 3 up,
                     6 shot, 7 power, 9 change)
          stick:X,Y  left stick, -1000..1000 each
          pad        a pad connected, nothing pressed
          nopad      no pad in these frames (in a script that uses one)
          unfocused  the window without the input focus
Example:
  # start the stage, then fly right firing
  0-5:     z
  60-400:  z right
)";

struct Options {
  std::uint32_t seed = 1;
  // Below zero means not given. ParseOptions lets that pass only with a replay, and main then
  // fills in the replay's length.
  long frames = -1;
  std::string scriptPath;
  std::string replayPath;
  std::string recordPath;
  // The default seed is also one a user may ask for, so the value alone can't tell whether --seed
  // was there.
  bool seedGiven = false;
  long every = 0;
  std::set<long> snapshots;
  std::string snapshotDir = ".";
  bool draw = true;
  long drawEvery = 1;
  bool randomInput = false;
  long stageFrom = 0;
  bool save = false;
  bool timing = false;
  bool paced = false;
};

// In long long: a long has 32 bits where the simulator runs as WebAssembly.
bool ReadLong(const char* text, long long lo, long long hi, long& value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise look like
  // a new one.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  // The whole text has to be a number: an empty text leaves end at the start, and 12x leaves it on
  // the x. On failure value keeps what it had.
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

// Kept apart from ReadLong because the largest seed, 4294967295, does not fit a long of 32 bits.
bool ReadSeed(const char* text, long long& value) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 4294967295LL) return false;
  value = v;
  return true;
}

// Returns the exit status for bad arguments and files, so that callers can report and leave in one
// statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quillorb-sim: %s\n", message.c_str());
  return 2;
}

// Returns 0 to go on, 1 when the help was printed and 2 after an error. Main turns the 1 into a
// successful exit.
int ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i past the value, so the loop does not read it as an option. Whatever follows is
    // taken, even a word that starts with dashes.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long n = 0;
    long long seed = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 1;
    } else if (arg == "--seed") {
      if (!value(v) || !ReadSeed(v, seed)) return Fail("--seed needs 0..4294967295");
      o.seed = static_cast<std::uint32_t>(seed);
      o.seedGiven = true;
    } else if (arg == "--frames") {
      if (!value(v) || !ReadLong(v, 0, 100000000L, o.frames)) return Fail("--frames needs 0..100000000");
    } else if (arg == "--script") {
      if (!value(v)) return Fail("--script needs a file");
      o.scriptPath = v;
    } else if (arg == "--replay") {
      if (!value(v)) return Fail("--replay needs a file");
      o.replayPath = v;
    } else if (arg == "--record") {
      if (!value(v)) return Fail("--record needs a file");
      o.recordPath = v;
    } else if (arg == "--every") {
      if (!value(v) || !ReadLong(v, 1, 100000000L, o.every)) return Fail("--every needs a positive number");
    } else if (arg == "--snapshot") {
      if (!value(v)) return Fail("--snapshot needs a list of frames");
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) {
        // An empty item is refused, so 10,,20 fails, while a comma at the very end yields no
        // further item. The set drops repeated frames.
        if (!ReadLong(item.c_str(), 0, 100000000L, n)) return Fail("bad frame in --snapshot: " + item);
        o.snapshots.insert(n);
      }
    } else if (arg == "--snapshot-dir") {
      if (!value(v)) return Fail("--snapshot-dir needs a directory");
      o.snapshotDir = v;
    } else if (arg == "--no-draw") {
      o.draw = false;
    } else if (arg == "--draw-every") {
      if (!value(v) || !ReadLong(v, 1, 100000000L, o.drawEvery))
        return Fail("--draw-every needs a positive number");
    } else if (arg == "--random-input") {
      o.randomInput = true;
    } else if (arg == "--stage-from") {
      if (!value(v) || !ReadLong(v, 0, 2700, o.stageFrom)) return Fail("--stage-from needs 0..2700");
    } else if (arg == "--save") {
      o.save = true;
    } else if (arg == "--timing") {
      o.timing = true;
    } else if (arg == "--paced") {
      o.paced = true;
    } else {
      return Fail("unknown option " + arg + " (see --help)");
    }
  }
  // These checks wait until all arguments are read, since the options may come in any order.
  if (o.frames < 0 && o.replayPath.empty()) return Fail("--frames is required (see --help)");
  if ((o.randomInput ? 1 : 0) + (o.scriptPath.empty() ? 0 : 1) + (o.replayPath.empty() ? 0 : 1) > 1)
    return Fail("--random-input, --script and --replay exclude each other");
  if (!o.replayPath.empty() && o.seedGiven) return Fail("a replay has its own seed: --seed and --replay exclude each other");
  return 0;
}

double CpuSeconds() { return kit::ProcessCpuSeconds(); }

double MaxRssMegabytes() { return kit::PeakMemoryMegabytes(); }

// Deaths (the defeat pause beginning) and boss kills (the timeline starting
// over within the stage, or the level rising; at the largest level only the
// former shows), seen after every pass.
struct SoakCounts {
  long deaths = 0;
  long kills = 0;
  // The starting values come from GameState as the counter is built, so it has to be built after
  // InitGame and before the first pass.
  int lastLevel = GameState.level;
  int lastTimer = GameState.stageTimer;
  bool wasStage = GameState.scene == Scene::Stage;
  bool wasDying = false;
  void Observe() {
    const bool dying = GameState.gameOverTimer > 0;
    // Counts only the change from alive to dying; the defeat pause lasts many passes and would
    // otherwise count once for each.
    if (dying && !wasDying) ++deaths;
    wasDying = dying;
    const bool stage = GameState.scene == Scene::Stage;
    // A start from the title takes the timer from 0 to 1 and is no kill, which is why the timer
    // must have stood above 1 before.
    const bool timelineRestarted = stage && wasStage && GameState.stageTimer == 1 && lastTimer > 1;
    const long levelRise = GameState.level > lastLevel ? GameState.level - lastLevel : 0;
    // One kill can show both signs, so the larger is taken instead of the sum: the level going
    // from 3 to 4 while the timeline restarts counts 1.
    kills += std::max(levelRise, timelineRestarted ? 1L : 0L);
    lastLevel = GameState.level;
  }
  // After any change the simulator itself makes to the timer.
  void Settle() {
    // Observe compares against these two but does not renew them, so Settle has to follow it in
    // every pass.
    lastTimer = GameState.stageTimer;
    wasStage = GameState.scene == Scene::Stage;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ParseOptions(argc, argv, options)) return status == 1 ? 0 : status;

  // The run's input: a script over --frames passes, or a replay with its own
  // seed, level and length.
  replay::Run input;
  input.seed = options.seed;
  if (!options.scriptPath.empty()) {
    std::string text, error;
    // ReadInputFile lets an empty file through, so an empty script goes on to Parse, whereas an
    // empty replay is refused by LoadRun.
    if (!replay::ReadInputFile(options.scriptPath, text, error))
      return Fail("cannot read script " + options.scriptPath + ": " + error);
    InputScript script;
    if (!script.Parse(text, error)) return Fail(options.scriptPath + ": " + error);
    replay::AppendScript(script, static_cast<std::uint32_t>(options.frames), input);
  } else if (!options.replayPath.empty()) {
    std::string error;
    // The 0 is the length for a text whose header gives no frame count; --frames is not used to
    // fill it in.
    if (!replay::LoadRun(options.replayPath, 0, input, error))
      return Fail("cannot play the replay " + options.replayPath + ": " + error);
    if (const std::string odd = replay::Strangeness(input); !odd.empty())
      std::fprintf(stderr, "quillorb-sim: %s: %s, so it may part from this version\n", options.replayPath.c_str(),
                   odd.c_str());
    // With a replay, --frames can only shorten the run: of 3000 recorded frames, 1000 plays the
    // first 1000 and 5000 plays all 3000.
    if (options.frames < 0 || options.frames > static_cast<long>(input.Frames())) options.frames = input.Frames();
  }
  const bool checking = !options.replayPath.empty();
  // Cursor and checker are built from input, so its seed, spans and checkpoints have to be
  // complete by this point.
  replay::Cursor cursor(input);
  replay::Checker checker(input);
  // What this run becomes, with --record.
  replay::Run record;
  record.gameVersion = replay::GameVersion();
  record.build = replay::LogicBuildHash();
  record.seed = input.seed;

  // Headless unless told otherwise; a player may still pick the disk audio driver.
  kit::SetEnvironmentDefault("SDL_VIDEODRIVER", "dummy");
  // SDL reads these variables when its video and audio start, so both are set ahead of
  // StartKitAndDevices.
  kit::SetEnvironmentDefault("SDL_AUDIODRIVER", "dummy");
  SetSavingEnabled(options.save);

  // Unpaced runs see a clock that moves one frame per pass, so nothing that
  // reads it can make two runs differ.
  long frame = 0;
  if (!options.paced) replay::DriveClockByPasses(frame);
  const auto started = std::chrono::steady_clock::now();
  double firstFrameMs = -1.0;

  if (StartKitAndDevices() != 0) return 255;
  replay::BeginRun(input);
  InitGame();
  // The hash of the resources is worked out only for a run that is going to be kept.
  if (!options.recordPath.empty()) record.resources = replay::ResourcesHash();
  record.hasLevel = true;
  // Read after InitGame, so the record holds the level that the run really starts from.
  record.level = GameState.level;

  LoopOptions loop;
  loop.pace = options.paced;
  loop.draw = options.draw;
  loop.beforePresent = [&] {
    // A negative time means that no frame has been presented yet, so only the first one sets it.
    // It stays at -1 if none ever is.
    if (firstFrameMs < 0)
      firstFrameMs = std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - started).count();
    // Snapshots go by frame, counted from 0, unlike digests and checkpoints, which go by the
    // number of passes made. Frame 12 becomes frame-000012.png.
    if (options.snapshots.count(frame)) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame-%06ld.png", frame);
      // A picture that can't be written is reported, but neither stops the run nor changes its
      // exit status.
      if (kit::SaveBackBufferPng(options.snapshotDir + name) != 0)
        std::fprintf(stderr, "quillorb-sim: could not write %s%s\n", options.snapshotDir.c_str(), name);
    }
  };

  double cpuBefore = CpuSeconds();
  auto loopStarted = std::chrono::steady_clock::now();
  long run = 0;
  // It has a generator of its own, so choosing keys takes no numbers from the game's random source
  // even though both start from the same seed.
  RandomInput randomInput(options.seed);
  SoakCounts counts;
  // The loop uses the outer frame instead of declaring its own, because beforePresent reads that
  // variable to know which frame it is in.
  for (frame = 0; frame < options.frames; ++frame) {
    // The dragon's height, also where it fell; mid-screen without any dragon.
    double dragonX = 0.0, dragonY = 300.0;
    GameState.player.Where(dragonX, dragonY);
    const replay::Input pass = options.randomInput ? replay::FromScriptFrame(randomInput.Next(dragonY), false)
                                                   : cursor.Next();
    // With --draw-every 10 this draws frames 0, 10, 20 and so on. The option is at least 1, so the
    // remainder is always defined.
    loop.draw = options.draw && frame % options.drawEvery == 0;
    replay::Inject(pass);
    // Keeps what was injected, wherever it came from, so random play can be recorded and played
    // back like a script.
    if (!options.recordPath.empty()) record.Append(pass);
    const bool goOn = MainLoopPass(loop);
    // From here on run is the number of finished passes, one more than the index: after frame 0 it
    // is 1.
    run = frame + 1;
    const auto passes = static_cast<std::uint32_t>(run);
    if (checking && checker.Due(passes)) {
      const std::string digest = GameDigest(static_cast<int>(run));
      const bool same = checker.Check(passes, digest);
      std::printf("checkpoint %ld %s: %s\n", run, same ? "same" : "DIFFERS", digest.c_str());
    }
    // The last pass gets a checkpoint even when none is due, also when the run stops early, so a
    // recording of at least one pass has something to check.
    if (!options.recordPath.empty() && (replay::CheckpointDue(passes) || !goOn || run == options.frames))
      record.checkpoints.push_back({passes, replay::DigestHash(GameDigest(static_cast<int>(run)))});
    // Has to come before the jump below: a restarted timeline is recognised by the timer standing
    // at 1, which --stage-from overwrites.
    counts.Observe();
    // The timeline has just begun (its frame 0 ran): jump ahead as asked.
    if (options.stageFrom > 0 && GameState.scene == Scene::Stage && GameState.stageTimer == 1)
      GameState.stageTimer = static_cast<int>(options.stageFrom);
    // Takes over the timer after the jump, so the next Observe compares with the value that pass
    // really started from.
    counts.Settle();
    // Pacing is measured from the end of the first pass, which anchors the schedule.
    if (frame == 0) {
      loopStarted = std::chrono::steady_clock::now();
      cpuBefore = CpuSeconds();
    }
    if (!goOn) break;
    // The final frame is left out because its digest is printed at the end anyway: 100 frames with
    // --every 50 print one line here, after 50.
    if (options.every > 0 && run % options.every == 0 && run < options.frames)
      std::printf("%s\n", GameDigest(static_cast<int>(run)).c_str());
  }
  // Taken before anything is printed or shut down, so neither counts towards the speed.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStarted).count();
  const double cpu = CpuSeconds() - cpuBefore;

  if (options.timing) {
    std::printf("timing: first-frame=%.1fms frames=%ld seconds=%.3f fps=%.1f draw=%s\n",
                firstFrameMs, run, seconds, seconds > 0 ? static_cast<double>(run) / seconds : 0.0,
                options.draw ? "on" : "off");
  }
  if (options.paced) {
    // The clock was started again after the first pass, so that pass is left out of the count: 601
    // passes in 10 seconds give 60.00 per second.
    std::printf("paced: passes=%ld seconds=%.3f passes-per-second=%.2f cpu=%.3fs (%.1f%% of a core) limited=%.2f%%\n",
                run - 1, seconds, seconds > 0 ? static_cast<double>(run - 1) / seconds : 0.0, cpu,
                seconds > 0 ? 100.0 * cpu / seconds : 0.0, 100.0 * kit::LimitedShareOfMix());
  }
  if (options.randomInput) {
    std::printf("soak: frames=%ld deaths=%ld kills=%ld level=%d max-rss-mb=%.1f\n", run,
                counts.deaths, counts.kills, GameState.level, MaxRssMegabytes());
  }
  // Taken while the objects still exist, as GameDigest reads the live lists, but printed after the
  // shutdown to keep it the last line of output.
  const std::string digest = GameDigest(static_cast<int>(run));
  ShutdownGame();
  replay::EndRun();
  std::printf("%s\n", digest.c_str());
  if (!options.recordPath.empty()) {
    // Needs a name in front of the ending, and the case has to match: run.txt gets the text form,
    // while .txt alone or run.TXT gets the binary one.
    const bool text = options.recordPath.size() > 4 &&
                      options.recordPath.compare(options.recordPath.size() - 4, 4, ".txt") == 0;
    // Binary mode also for the text, so that line ends are the same on every platform.
    std::ofstream out(options.recordPath, std::ios::binary | std::ios::trunc);
    if (text) {
      out << replay::ToText(record);
    } else {
      const auto bytes = replay::Encode(record);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only now, such as on a full disk.
    out.close();
    if (!out) return Fail("could not write " + options.recordPath);
  }
  // A replay passes only if something was compared, nothing differed and no requested frame is
  // missing, as after Escape or a closed window. A difference is reported ahead of the other two
  // reasons.
  if (checking && (checker.differing > 0 || checker.checked == 0 || run < options.frames)) {
    if (checker.differing > 0)
      std::fprintf(stderr, "quillorb-sim: the run parts from its replay at frame %ld (%s)\n", checker.firstDifference,
                   replay::RunTime(checker.firstDifference).c_str());
    else if (checker.checked == 0)
      std::fprintf(stderr, "quillorb-sim: the replay has no checkpoint to check\n");
    else
      std::fprintf(stderr, "quillorb-sim: the run ended at frame %ld, before its replay's end\n", run);
    return 1;
  }
  return 0;
}
