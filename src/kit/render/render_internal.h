#pragma once
// Shared between the render room's own modules only (src/kit/render).
#include <SDL.h>

namespace kit::internal {

SDL_Renderer* Renderer();
SDL_Texture* BackBuffer();
// The one place the fast drawing is chosen: the game's picture while the
// software renderer draws straight into it, whole and unclipped, and direct
// drawing is on; nullptr otherwise, and every draw goes through SDL.
SDL_Surface* DirectDrawSurface();
// Direct drawing is on unless the build or QUILLORB_DIRECT_DRAW=0 in the
// environment turned it off (direct_draw.cpp).
bool DirectDrawingOn();
// Tests compare both ways: false sends every draw through the renderer
// (kit/render/render_testing.h). The reset gives back the default.
void UseDirectDrawing(bool enabled);
// The software renderer, drawing into the game's own picture (screen.cpp).
SDL_Renderer* CreatePictureRenderer(SDL_Window* window);
// Whether the renderer draws in software (into surfaces the kit can reach).
bool DrawsInSoftware();

// A pending clear of the back buffer is done before it is drawn on, unless
// the drawing paints the whole of it opaque anyway (opaqueArea).
void BeforeDrawingOnBackBuffer(const SDL_Rect* opaqueArea);

// The cheapest renderer that is really there (renderer_choice.cpp).
SDL_Renderer* CreateRenderer(SDL_Window* window, bool waitForVsync);

// Each module sets up and releases what it owns when the room starts and stops.
bool StartImages();
void StopImages();
bool StartText();
void StopText();

// Texts in the text cache (tests).
int CachedTextCount();

}  // namespace kit::internal
