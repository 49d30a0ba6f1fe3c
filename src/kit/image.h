#pragma once
// Images and drawing. Handles are plain ints: -1 for a failed creation, 0 is
// never valid, and drawing with either draws nothing and reports nothing.
#include <string>

namespace kit {

int LoadImageFile(const std::string& path);
// A handle that draws the given rectangle of its parent; -1 when the parent is invalid.
int DeriveImage(int x, int y, int width, int height, int parent);
// Returns 0 and fills width and height, or -1 leaving them untouched.
int GetImageSize(int image, int& width, int& height);

void DrawImage(int x, int y, int image, bool transparent);
void DrawImageAt(float x, float y, int image, bool transparent);
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent);
void DrawImageMirrored(int x, int y, int image, bool transparent);
void DrawImagePart(int destX, int destY, int srcX, int srcY, int width, int height, int image,
                   bool transparent, bool mirrored);
// Rotated about the image's centre, which is placed at (x, y). Angle in radians.
void DrawImageRotated(double x, double y, double scale, double angle, int image, bool transparent,
                      bool mirrored);
// Rotated about the image point (pivotX, pivotY), which is placed at (x, y).
void DrawImageRotatedAbout(float x, float y, float pivotX, float pivotY, double scale, double angle,
                           int image, bool transparent, bool mirrored);

enum BlendMode : int { kBlendNone = 0, kBlendAlpha = 1 };
// Alpha blending scales what is drawn afterwards by parameter / 255 (clamped to 0..255).
void SetBlend(int mode, int parameter);
// Images and text drawn afterwards are multiplied by these / 255.
void SetBrightness(int red, int green, int blue);
// true: bilinear filtering; false: nearest neighbour.
void SetBilinearFilter(bool bilinear);

void DrawBox(int x1, int y1, int x2, int y2, int colour, bool filled);
void DrawCircle(int x, int y, int radius, int colour, bool filled);

int MakeColour(int red, int green, int blue);
void SplitColour(int colour, int& red, int& green, int& blue);

// Off-screen draw target of the given size with an alpha channel, cleared to transparent.
int MakeDrawTarget(int width, int height);
// Selects an off-screen target made by MakeDrawTarget; other handles select the back buffer.
void SelectDrawTarget(int image);
bool IsBackBufferSelected();

// Number of live image handles (tests use it to see that nothing leaks).
int LiveImageCount();

}  // namespace kit
