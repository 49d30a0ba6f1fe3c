// Wires the kit's rooms together: the platform opens the window, then render
// makes its picture in it; each pass the sound room looks in before the
// platform's events, and render takes up a changed window surface after them.
#include "kit/kit.h"

#include "kit/platform/kit_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/memory_left.h"
#include "kit/platform/platform_room.h"
#include "kit/platform/resets.h"
#include "kit/render/render_room.h"
#include "kit/sound/sound_room.h"

namespace kit {
namespace {
// What loading the game's data and playing take beyond the window and its
// picture, with some to spare. The game runs out nowhere it could go on
// from (a song, a sprite, a line of text half made), so a start without this
// room left is a failed start rather than a crash a moment later.
constexpr std::size_t kRoomToPlay = std::size_t{24} << 20;
}  // namespace

int Start(const WindowSettings& settings) {
  if (IsStarted()) return 0;
  // SDL_Quit drops what the decoder's thread may still use.
  if (internal::OpenWindow(settings, internal::StopDecodingAhead) != 0) return -1;
  if (!internal::StartRendering(settings.waitForVsync)) {
    Shutdown();
    return -1;
  }
  if (!HasRoomFor(kRoomToPlay)) {
    LogFailure("loading the game", "too little memory left for its data and play");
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
