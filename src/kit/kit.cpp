// Wires the kit's rooms together: the platform opens the window, then render
// makes its picture in it; each pass the sound room looks in before the
// platform's events, and render takes up a changed window surface after them.
#include "kit/kit.h"

#include "kit/platform/kit_internal.h"
#include "kit/platform/platform_room.h"
#include "kit/platform/resets.h"
#include "kit/render/render_room.h"
#include "kit/sound/sound_room.h"

namespace kit {

int Start(const WindowSettings& settings) {
  if (IsStarted()) return 0;
  // SDL_Quit drops what the decoder's thread may still use.
  if (internal::OpenWindow(settings, internal::StopDecodingAhead) != 0) return -1;
  if (!internal::StartRendering(settings.waitForVsync)) {
    Shutdown();
    return -1;
  }
  return 0;
}

void Shutdown() {
  internal::StopSound();
  internal::StopInput();
  internal::StopRendering();
  internal::CloseWindow();
}

bool IsStarted() { return internal::Window() != nullptr; }

int PumpEvents() {
  internal::AdoptSoundFontWhenReady();
  const internal::PumpedEvents events = internal::PumpWindowEvents();
  if (events.surfaceChanged) internal::WindowSurfaceChanged();
  internal::TakeUpWindowSurface();
  return events.closed ? -1 : 0;
}

namespace {
// The steps before it ran with the kit still up; the kit's settings follow.
const ResetWith shutdownReset{ResetStep::kShutdown, Shutdown};
}  // namespace

}  // namespace kit
