// Placeholder until the image module lands.
#include "kit/image.h"
#include "kit/internal.h"

namespace kit {
namespace internal {
bool StartImages() { return true; }
void StopImages() {}
}  // namespace internal
int LoadImageFile(const std::string&) { return -1; }
int DeriveImage(int, int, int, int, int) { return -1; }
int GetImageSize(int, int&, int&) { return -1; }
void DrawImage(int, int, int, bool) {}
void DrawImageAt(float, float, int, bool) {}
void DrawImageStretched(int, int, int, int, int, bool) {}
void DrawImageMirrored(int, int, int, bool) {}
void DrawImagePart(int, int, int, int, int, int, int, bool, bool) {}
void DrawImageRotated(double, double, double, double, int, bool, bool) {}
void DrawImageRotatedAbout(float, float, float, float, double, double, int, bool, bool) {}
void SetBlend(int, int) {}
void SetBrightness(int, int, int) {}
void SetBilinearFilter(bool) {}
void DrawBox(int, int, int, int, int, bool) {}
void DrawCircle(int, int, int, int, bool) {}
int MakeColour(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
void SplitColour(int c, int& r, int& g, int& b) { r = (c >> 16) & 255; g = (c >> 8) & 255; b = c & 255; }
int MakeDrawTarget(int, int) { return -1; }
void SelectDrawTarget(int) {}
bool IsBackBufferSelected() { return true; }
int LiveImageCount() { return 0; }
}  // namespace kit
