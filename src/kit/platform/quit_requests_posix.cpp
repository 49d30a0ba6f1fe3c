#include "kit/platform/quit_requests.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};
volatile std::sig_atomic_t quitSignal = 0;
bool caught = false;
std::atomic<bool> displayLost{false};

void OnQuitSignal(int signal) { quitSignal = signal; }

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handlers print and call exit(), which runs the exit work of every
// library while our threads still play sound. Ours only note the loss: with
// an exit handler that returns, Xlib marks the connection dead and every
// later call on it returns at once, so the orderly shutdown can still run.
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);

int OnIoError(Display*) {
  displayLost.store(true);
  return 0;  // Xlib goes on to the exit handler
}

void OnIoErrorExit(Display*, void*) { displayLost.store(true); }
#endif

}  // namespace

void CatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a read or write under way goes on
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  caught = true;
}

void CatchDisplayLoss() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_Window* window = internal::Window();
  if (!window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL loads Xlib itself; its functions are taken from the copy already loaded.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  auto setExitHandler = reinterpret_cast<SetIoErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  if (setHandler && setExitHandler) {  // the exit handler came with libX11 1.7
    setHandler(&OnIoError);
    setExitHandler(info.info.x11.display, &OnIoErrorExit, nullptr);
  } else {
    LogFailure("watching the X connection", "this Xlib cannot survive its loss");
  }
  dlclose(xlib);  // still loaded by SDL
#endif  // other displays (the browser's canvas) cannot be lost under the game
}

bool QuitRequested() { return quitSignal != 0 || displayLost.load(); }
int QuitSignal() { return quitSignal; }
bool DisplayLost() { return displayLost.load(); }

namespace {
// Forgets a request and gives the signals back their default actions, so the
// next test starts as a fresh process does.
void ForgetQuitRequest() {
  if (caught) {
    for (int signal : kQuitSignals) std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    caught = false;
  }
  quitSignal = 0;
  displayLost.store(false);
}
}  // namespace

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith quitRequestReset{ResetStep::kSettings, [] {
  ForgetQuitRequest();
}};
}  // namespace

}  // namespace kit
