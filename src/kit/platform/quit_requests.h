#pragma once
// What else may end the game besides Escape and the window's close button: a
// signal from the terminal or the session, and the loss of the display. Each
// only asks the game to end; the main loop then shuts down as after Escape,
// saving the level, so nothing is torn down while the audio thread still runs.
namespace kit {

// Makes SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1 and SIGUSR2 ask the game to
// end, and ignores SIGPIPE and SIGXFSZ (a write to a closed pipe or past a
// file-size limit then fails like any other write). Call it once, before the
// kit starts a thread.
void CatchQuitSignals();
// Once the window is open: a lost X connection asks the game to end instead of
// ending the process from inside Xlib. Nothing for other video drivers.
void CatchDisplayLoss();

// Whether a signal or the loss of the display asked the game to end.
bool QuitRequested();
// The signal that asked, or 0.
int QuitSignal();
bool DisplayLost();

}  // namespace kit
