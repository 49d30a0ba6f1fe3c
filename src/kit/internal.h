#pragma once
// Shared between the kit's own modules only; nothing outside src/kit includes this.
#include <cstddef>

#include <SDL.h>

namespace kit::internal {

// The device's format: signed 16-bit stereo at this rate.
inline constexpr int kAudioRate = 44100;
// Every sound and the music are mixed this far below their level, so the
// mixer's 16-bit sum has room for loud moments; the limiter after the mix
// brings the level back and keeps the sum below full scale.
inline constexpr float kMixHeadroom = 0.25f;

// Row y of a 32-bit surface's pixels.
inline Uint32* SurfaceRow(SDL_Surface* surface, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * surface->pitch);
}
inline const Uint32* SourceRow(const SDL_Surface* source, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * source->pitch);
}

SDL_Window* Window();
SDL_Renderer* Renderer();
SDL_Texture* BackBuffer();
// The one place the fast drawing is chosen: the game's picture while the
// software renderer draws straight into it, whole and unclipped, and direct
// drawing is on; nullptr otherwise, and every draw goes through SDL.
SDL_Surface* DirectDrawSurface();
// Direct drawing is on unless the build or QUILLORB_DIRECT_DRAW=0 in the
// environment turned it off (direct_draw.cpp).
bool DirectDrawingOn();
// The software renderer, drawing into the game's own picture (window.cpp).
SDL_Renderer* CreatePictureRenderer(SDL_Window* window);
// Whether the renderer draws in software (into surfaces the kit can reach).
bool DrawsInSoftware();

// A pending clear of the back buffer is done before it is drawn on, unless
// the drawing paints the whole of it opaque anyway (opaqueArea).
void BeforeDrawingOnBackBuffer(const SDL_Rect* opaqueArea);

// The cheapest renderer that is really there (renderer_choice.cpp).
SDL_Renderer* CreateRenderer(SDL_Window* window, bool waitForVsync);

// Each module sets up and releases what it owns when the kit starts and stops.
bool StartImages();
void StopImages();
// Joins the thread that decodes pictures ahead, dropping what it decoded.
void StopDecodingAhead();
bool StartText();
void StopText();
void StopSound();
// The kit's reset: the next silent fallback is told again.
void ForgetSilentNotice();
// The MIDI songs must go before the mixer closes; the sound module calls this.
void ReleaseMidiSongs();
// Lets the start-up read of the sound font begin (it waits for the first
// pass) and takes the synthesiser on once it is ready; called every pass.
void AdoptSoundFontWhenReady();
// A child forked from this process (SDL shows its error box from one) that
// calls exit() ends there, without the exit work of ours: our threads are not
// in the child, and a destructor could wait on them for ever. Called before
// the kit starts a thread.
void EndForkedChildrenAtExit();
// SDL's joystick start (a scan of the devices) costs the first frame some
// 5 ms, so joypads start with the first pass's events, once that frame is
// out; until then no pad is there. Pads added later arrive as events.
void StartJoypadsOnce();
// Called as each event pump begins (starts the joypads once, forgets the
// keys tapped during the pump before), then with each event it takes.
void BeforeInputEvents();
void HandleInputEvent(const SDL_Event& event);
void StopInput();

}  // namespace kit::internal
