// The browser's side of kit/platform/platform.h, and what the desktop's forked_exit.cpp
// does: a browser neither forks nor has ALSA.
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform.h"
#include "kit/platform/window.h"

namespace kit {
namespace {

// emscripten's C library starts with every permission bit masked (0777): a
// file made with mode 0644 would get none, and the save could not be read
// back, even by the game. A desktop session's usual mask instead.
[[maybe_unused]] const bool usualMask = [] {
  umask(022);
  return true;
}();

struct Frames {
  std::function<bool()> pass;
  std::function<void()> done;
};

void OneFrame(void* data) {
  auto* frames = static_cast<Frames*>(data);
  if (frames->pass()) return;
  emscripten_cancel_main_loop();
  frames->done();
  delete frames;
  // The page offers to start again.
  EM_ASM({ if (Module['onGameEnd']) Module['onGameEnd'](); });
}

// SDL gives a resizable window the canvas's size on the page, when it makes
// the window and at every resize of the page, and the kit then scales every
// frame to it in software. At the game's own size the browser scales the
// picture instead (web/page.js), at no cost to the game. (SDL's browser side
// cannot make a window fixed in size: each resize is undone as it comes.)
int UndoResize(void*, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_RESIZED) return 0;
  SDL_Window* window = internal::Window();
  if (window && (event->window.data1 != ScreenWidth() || event->window.data2 != ScreenHeight()))
    SDL_SetWindowSize(window, ScreenWidth(), ScreenHeight());
  return 0;
}

void KeepCanvasAtGameSize() {
  SDL_Window* window = internal::Window();
  if (!window) return;
  SDL_SetWindowSize(window, ScreenWidth(), ScreenHeight());
  SDL_DelEventWatch(UndoResize, nullptr);
  SDL_AddEventWatch(UndoResize, nullptr);
}

}  // namespace

void RunFrames(const std::function<bool()>& pass, const std::function<void()>& done) {
  KeepCanvasAtGameSize();
  // 0: called on the browser's animation frames (requestAnimationFrame); the
  // pass decides whether its time has come (src/web_main.cpp), and returns
  // at once when it has not, so nothing waits inside the game.
  emscripten_set_main_loop_arg(OneFrame, new Frames{pass, done}, 0, false);
}

void FlushWrittenFiles() {
  // The page keeps the save folder in IndexedDB and stores it from there
  // (web/page.js); under node the files are already on the disk.
  // clang-format off
  EM_ASM({ if (Module['storeWrittenFiles']) Module['storeWrittenFiles'](); });
  // clang-format on
}

}  // namespace kit

namespace kit::internal {

const char* ShiftJisCharset() { return "SHIFT_JIS"; }

QuietSoundCardProbe::QuietSoundCardProbe() = default;
QuietSoundCardProbe::~QuietSoundCardProbe() = default;

void EndForkedChildrenAtExit() {}
void HoldForksAround(void (*)(), void (*)()) {}

bool WindowIconFromProgram() { return false; }

// The browser's console has no descriptors to swap.
LibraryMessages::LibraryMessages(std::vector<std::string>& lines, const char* prefix) : lines_(lines), prefix_(prefix) {}
LibraryMessages::~LibraryMessages() = default;

}  // namespace kit::internal
