#pragma once
// The kit as a whole: its three rooms (platform, render, sound) started,
// stopped and pumped together. The window's and the screen's operations are
// in their rooms' headers, included here for the code that drives a frame.
#include "kit/platform/window.h"
#include "kit/render/screen.h"

namespace kit {

// Opens SDL, the window and the renderer. Returns 0, or -1 when the kit cannot start.
//
// The renderer is the cheapest one that is really there: SDL's accelerated
// renderer where a GPU drives OpenGL; where the only OpenGL is drawn by the
// processor (llvmpipe, softpipe, swrast), or there is none, SDL's software
// renderer with the window surface presented directly. SDL's own variables
// still decide when the player sets them: SDL_RENDER_DRIVER (software,
// opengl, opengles2) and SDL_FRAMEBUFFER_ACCELERATION.
int Start(const WindowSettings& settings);
// Stops sound, input, drawing and the window, in that order. Safe when the
// kit never started; closes an audio device opened on its own too.
void Shutdown();
bool IsStarted();

// Handles pending window events. Returns -1 once the window was closed.
int PumpEvents();

}  // namespace kit
