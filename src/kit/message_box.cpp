/*
 * Delivers an error by the first route that works: the test sink, then an SDL box, then standard
 * error.
 */
#include "kit/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "kit/internal.h"

namespace kit {
namespace {
std::function<void(const std::string&, const std::string&)> testSink;

bool HaveDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Once SDL has a video driver, it alone decides; the environment is not consulted.
  if (driver) return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  // Before the kit has started (or when it could not), only an X display can show a box.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  // A headless driver asked for outranks a display: with DISPLAY=:0 and SDL_VIDEODRIVER=dummy the
  // answer is false.
  if (wanted && (std::strcmp(wanted, "dummy") == 0 || std::strcmp(wanted, "offscreen") == 0))
    return false;
  return (display && *display) || (wayland && *wayland);
}
}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text) {
  if (testSink) {
    testSink(caption, text);
    return;
  }
  // A box that SDL fails to show falls through to standard error, so the message still comes out.
  if (HaveDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(),
                                                text.c_str(), internal::Window()) == 0) {
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

void SetErrorBoxSinkForTesting(std::function<void(const std::string&, const std::string&)> sink) {
  testSink = std::move(sink);
}

}  // namespace kit
