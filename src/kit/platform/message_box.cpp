#include "kit/platform/message_box.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <SDL.h>

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform.h"
#include "kit/platform/platform_internal.h"
#include "kit/platform/quit_requests.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {
std::function<void(const std::string&, const std::string&)> testSink;

// How often the main thread looks for a request to end while a box is open.
constexpr auto kQuitPoll = std::chrono::milliseconds(50);
// How long a box shown in our own process (not in a child) may keep the game
// from ending once it was asked to.
constexpr auto kBoxLetGo = std::chrono::seconds(1);

bool HaveDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver) return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  // Before the kit has started (or when it could not), only a display the
  // environment names (on Windows, always the desktop) can show a box.
  const char* wanted = Environment("SDL_VIDEODRIVER");
  if (wanted && (std::strcmp(wanted, "dummy") == 0 || std::strcmp(wanted, "offscreen") == 0))
    return false;
  return internal::DisplayInEnvironment();
}

struct OpenBox {
  std::mutex lock;
  std::condition_variable closed;
  bool done = false;
  int result = -1;
};

// The box is modal, so it waits on a thread of its own while this one
// watches for a signal or a lost display: the game must still end, saving
// the level, while a box is open. Returns false when no box could be shown.
bool ShowUntilClosedOrQuit(const std::string& caption, const std::string& text) {
  auto box = std::make_shared<OpenBox>();
  SDL_Window* parent = internal::Window();
  std::thread shower;
  try {
    shower = std::thread([box, caption, text, parent] {
      const int result = internal::ShowSystemErrorBox(caption, text, parent);
      // SDL keeps this thread's error text until asked: only its own threads
      // free theirs as they end.
      SDL_TLSCleanup();
      std::lock_guard<std::mutex> hold(box->lock);
      box->result = result;
      box->done = true;
      box->closed.notify_all();
    });
  } catch (const std::system_error&) {
    return internal::ShowSystemErrorBox(caption, text, parent) == 0;
  }
  std::unique_lock<std::mutex> hold(box->lock);
  while (!box->closed.wait_for(hold, kQuitPoll, [&] { return box->done; })) {
    if (!QuitRequested()) continue;
    hold.unlock();
    internal::CloseBoxChildren();
    hold.lock();
    if (box->closed.wait_for(hold, kBoxLetGo, [&] { return box->done; })) break;
    // A box drawn in this process cannot be closed from here: the game ends
    // without waiting for it.
    hold.unlock();
    shower.detach();
    return true;
  }
  const int result = box->result;
  hold.unlock();
  shower.join();
  return result == 0 || QuitRequested();
}

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text) {
  if (testSink) {
    testSink(caption, text);
    return;
  }
  // Once the game is asked to end, a box would only hold up the shutdown.
  if (!QuitRequested() && HaveDisplay() && ShowUntilClosedOrQuit(caption, text)) return;
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

namespace internal {
void SetErrorBoxSink(std::function<void(const std::string&, const std::string&)> sink) {
  testSink = std::move(sink);
}
}  // namespace internal

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith errorBoxReset{ResetStep::kSettings, [] {
  testSink = nullptr;
}};
}  // namespace

}  // namespace kit
