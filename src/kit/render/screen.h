#pragma once
// The picture of the screen: the renderer that draws it, the back buffer and
// presenting it in the window.
#include <string>

namespace kit {

// SDL's name of the renderer in use ("software", "opengl", ...); empty before Start.
std::string RendererName();
// Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser.
bool IsSoftwareRasteriser(const std::string& openGlRenderer);

// The back buffer is an off-screen picture of the screen's size; presenting
// scales it into the window, letterboxed with the aspect kept.
void SelectBackBuffer();
void ClearDrawTarget();
// Says that what is drawn next paints every pixel of the back buffer opaque,
// so a clear of it that still waits is left out.
void CoverWholeBackBuffer();
void PresentBackBuffer();

// Reads one pixel of the back buffer as 0xAARRGGBB (tests and snapshots).
unsigned ReadBackBufferPixel(int x, int y);
// Writes the back buffer to a PNG file; returns 0 on success.
int SaveBackBufferPng(const std::string& path);

}  // namespace kit
