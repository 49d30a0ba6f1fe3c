// The requests to end on Windows: the console's control events (Ctrl+C,
// Ctrl+Break, its close button, the user logging off, the system shutting
// down). The window's close button comes as SDL's quit event, like on the
// desktop. A lost display does not happen here.
#include <atomic>
#include <csignal>

#include <windows.h>

#include "kit/platform/quit_requests.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

std::atomic<int> quitSignal{0};
bool caught = false;

BOOL WINAPI OnControlEvent(DWORD event) {
  quitSignal.store(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
  // After a close, log-off or shutdown the system ends the process once this
  // returns: it waits here while the main loop saves the level and exits.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4000);
  return TRUE;
}

}  // namespace

void CatchQuitSignals() {
  SetConsoleCtrlHandler(&OnControlEvent, TRUE);
  caught = true;
}

void CatchDisplayLoss() {}

bool QuitRequested() { return quitSignal.load() != 0; }
int QuitSignal() { return quitSignal.load(); }
bool DisplayLost() { return false; }

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith quitRequestReset{ResetStep::kSettings, [] {
  if (caught) SetConsoleCtrlHandler(&OnControlEvent, FALSE);
  caught = false;
  quitSignal.store(0);
}};
}  // namespace

}  // namespace kit
