/*
 * Turns the command line into one action and its exit status. Without arguments it enters the data
 * folder and then runs the game, whose result becomes the status. Help and version text need no
 * data, so they are answered before any folder is looked for. A replay needs the data folder
 * first, just as a game does. Whatever matches none of these forms gets a message and the usage on
 * standard error.
 */
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/replay_watch.h"

// Where `cmake --install` puts the game's data, set by the build.
#ifndef QUILLORB_INSTALLED_DATA_DIR
#define QUILLORB_INSTALLED_DATA_DIR ""
#endif
#ifndef QUILLORB_VERSION
// Has to stay a string literal: --version joins it to the text on either side at compile time,
// giving "quillorb 0.21" with this default.
#define QUILLORB_VERSION "0.21"
#endif

namespace {

// Kept in step with the manual page, dist/quillorb.6.
constexpr const char* kUsage = R"(usage: quillorb [--help | --version | --replay FILE | --replay last]

Quillorb is a small horizontally scrolling shoot-'em-up: fly a dragon, switch
between three shot types, spend mana on power volleys and beat the boss to
raise your level, which is kept between runs. Started without options, it
opens its window and plays.

Options:
  --help     print this text and exit
  --version  print the version and exit
  --replay FILE, --replay last
             watch a recorded run (the newest with "last"): Escape ends it,
             P pauses it; the level kept is never changed by it

Keys:
  cursor keys        fly                    (joypad: d-pad or left stick)
  Z                  shoot                  (joypad: button 3)
  Z + X              power shot, uses mana  (joypad: buttons 3 and 4)
  C                  change the shot type   (joypad: right shoulder or Start)
  P or Pause         pause, and go on
  Alt+Enter or F11   fullscreen, and back
  Escape             quit
  Any other key starts the stage from the title screen.

Files:
  res/               the game's data: in the working directory, beside the
                     program, in ../share/quillorb/ from the program's folder,
                     or in )" QUILLORB_INSTALLED_DATA_DIR R"(
  replays/           the last 20 runs, recorded, beside save/
  save/level.dat     the level reached, beside res/ when the game runs from
                     its own folder; an installed game keeps it in
                     $XDG_DATA_HOME/quillorb/save/level.dat
                     (by default ~/.local/share/quillorb/save/level.dat)

Environment:
  QUILLORB_SOUNDFONT  the General MIDI sound font (.sf2) to play the music
                      with; by default the first found of TimGM6mb.sf2,
                      default-GM.sf2 and FluidR3_GM.sf2 in /usr/share/sounds/sf2;
                      without one the music is silent
  QUILLORB_LOG=1      write the game's log to standard error
  XDG_DATA_HOME       where an installed game keeps its save
  SDL_VIDEODRIVER, SDL_AUDIODRIVER
                      SDL's choice of video and audio drivers

Exit status: 0 when the game ends normally, 1 when --help or --version cannot
write to standard output or the level could not be saved, 2 for an unknown
option or a replay that cannot be played, 255 when the game cannot start (no
window, or no data found).
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const char* option = argv[1];
    // The exact count matters: --help followed by anything else falls through to the error branch
    // below.
    if (argc == 2 && std::strcmp(option, "--help") == 0) {
      // A failed write gives status 1, so a script redirecting the text can tell that it is
      // incomplete.
      return WriteOrSay(stdout, kUsage, "quillorb", "the usage") ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
      return WriteOrSay(stdout, "quillorb " QUILLORB_VERSION "\n", "quillorb", "the version") ? 0 : 1;
    }
    // Watching a recorded run (app/replay_watch.h).
    if (argc == 3 && std::strcmp(option, "--replay") == 0) {
      // The shell sees -1 as 255, because an exit status keeps only its low eight bits.
      if (!EnterDataFolder(QUILLORB_INSTALLED_DATA_DIR)) return -1;
      return WatchReplay(argv[2]);
    }
    // Two words that are not a replay request, such as --help --version, make argc 3 and end here.
    if (argc > 2) {
      std::fputs("quillorb: one option at a time\n\n", stderr);
    } else {
      // The string VisibleArgument returns lives until fprintf is done, so its c_str() stays valid
      // for the call.
      std::fprintf(stderr, "quillorb: unknown option: %s\n\n", VisibleArgument(option).c_str());
    }
    // Standard output stays empty on a usage error, so a pipe never takes this text for a result.
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!EnterDataFolder(QUILLORB_INSTALLED_DATA_DIR)) return -1;
  return RunGame();
}
