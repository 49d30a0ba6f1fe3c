#pragma once
// What the kit's start-up (src/kit/kit.cpp) asks of the render room. No SDL
// here: the window is the platform's, and the room finds it there.

namespace kit::internal {

// Makes the renderer for the open window, with the picture it draws into, and
// sets up images and text. False when it cannot (the failure is logged).
bool StartRendering(bool waitForVsync);
// Releases images, text, the back buffer and the renderer; safe when the
// room never started.
void StopRendering();
// Joins the thread that decodes pictures ahead, dropping what it decoded:
// SDL must not quit under it.
void StopDecodingAhead();
// The window was resized, shown or uncovered: the bars beside the picture
// want painting again.
void WindowSurfaceChanged();
// Between frames: a window surface remade for a new size is taken up before
// anything is drawn on the old one.
void TakeUpWindowSurface();

}  // namespace kit::internal
