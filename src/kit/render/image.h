#pragma once
// Images and drawing. Handles are plain ints: -1 for a failed creation, 0 is
// never valid, and drawing with either draws nothing and reports nothing.
//
// Drawing state (blend mode, brightness, filter) is program-wide and applies
// to every image, shape and text drawn afterwards, until it is set again.
#include <string>
#include <vector>

namespace kit {

// Loads a PNG file. -1 when the file is missing, is not a PNG, does not
// decode, or is larger than kMaxImageSide in either direction (checked in its
// header, before anything is decoded: no picture of ours comes near, and a
// larger one would cost some 12 bytes a pixel while it loads).
int LoadImageFile(const std::string& path);
inline constexpr int kMaxImageSide = 4096;
// Starts reading every PNG under the folders (as FileList finds them) on a
// thread of its own, before the kit has started if need be: LoadImageFile then
// finds their pixels decoded, and only makes their textures. What it logs and
// returns stays the same; a file it could not read is reported by
// LoadImageFile, as it would have been.
void BeginDecodingImages(const std::vector<std::string>& folders);
// A handle that draws the given rectangle of its parent and shares its pixels.
// -1 when the parent is invalid, the size is not positive, or the rectangle
// does not lie wholly inside the parent (a sheet smaller than its cells).
int DeriveImage(int x, int y, int width, int height, int parent);
// Returns 0 and fills width and height, or -1 leaving them untouched.
int GetImageSize(int image, int& width, int& height);

// The rows of an image that hold anything, [firstInk, endInk), and its
// longest run of rows in which every pixel is opaque, [firstOpaque,
// endOpaque) (empty when there is none).
struct ImageRows {
  int firstInk = 0, endInk = 0;
  int firstOpaque = 0, endOpaque = 0;
};
// Returns 0 and fills rows for images loaded from files and the copies
// below; -1 for other images, whose rows are not known.
int GetImageRows(int image, ImageRows& rows);

// Copies that make a picture drawn the same way every frame cheaper to draw;
// each is made on first use and kept until the kit stops (-1 on failure).
// The image as it looks drawn at opacity (0..255, alpha blending, its own
// alpha kept) over a solid colour: opaque, so it is laid down without any
// blending. Its rows outside the image's ink rows hold only the colour.
int ImageOverColour(int image, int opacity, int colour);
// The image with its own alpha already scaled by opacity / 255: drawn with no
// blending parameter it looks as the image drawn at that opacity, to within
// one level of rounding, at the cost of a plain blend.
int ImageWithOpacity(int image, int opacity);

// transparent: honour the image's own alpha; false copies its pixels opaque.
void DrawImage(int x, int y, int image, bool transparent);
// At a fractional position; with the software renderer the position is
// rounded down so that tiled rows meet without seams.
void DrawImageAt(float x, float y, int image, bool transparent);
// Only rows [firstRow, endRow) of the image, each where DrawImageAt(x, y)
// would put it.
void DrawImageRowsAt(float x, float y, int firstRow, int endRow, int image, bool transparent);
// Scaled to fill (x1, y1)-(x2, y2), the second corner exclusive; a reversed
// corner pair flips the picture.
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent);
void DrawImageMirrored(int x, int y, int image, bool transparent);
// The source rectangle is in the image's own pixels and is clipped to the
// image. Mirrored flips it left-right within the rectangle asked for.
void DrawImagePart(int destX, int destY, int srcX, int srcY, int width, int height, int image,
                   bool transparent, bool mirrored);
// Rotated about the image's centre, which is placed at (x, y). Angle in radians,
// clockwise on screen.
void DrawImageRotated(double x, double y, double scale, double angle, int image, bool transparent,
                      bool mirrored);
// Rotated about the image point (pivotX, pivotY), which is placed at (x, y).
// Mirroring flips the picture within its rectangle; the rectangle itself
// keeps its place relative to the pivot.
void DrawImageRotatedAbout(float x, float y, float pivotX, float pivotY, double scale, double angle,
                           int image, bool transparent, bool mirrored);

enum BlendMode : int { kBlendNone = 0, kBlendAlpha = 1 };
// Alpha blending scales what is drawn afterwards by parameter / 255 (clamped
// to 0..255). "None" adds no opacity of its own; images still keep their alpha.
void SetBlend(int mode, int parameter);
// Images, shapes and text drawn afterwards are multiplied by these / 255.
void SetBrightness(int red, int green, int blue);
// true: bilinear filtering; false: nearest neighbour.
void SetBilinearFilter(bool bilinear);

// Filled (or outlined) box from (x1, y1) to (x2, y2), the second corner
// exclusive: x1..x2-1 and y1..y2-1. Corners may come in any order.
void DrawBox(int x1, int y1, int x2, int y2, int colour, bool filled);
// Nothing for a negative radius; radius 0 is one pixel.
void DrawCircle(int x, int y, int radius, int colour, bool filled);

// Colours are 0xRRGGBB; components are clamped to 0..255.
int MakeColour(int red, int green, int blue);
void SplitColour(int colour, int& red, int& green, int& blue);

// Off-screen draw target of the given size with an alpha channel, cleared to
// transparent. What is drawn into it is kept premultiplied, so translucent
// drawings pile up correctly and the target composes onto the screen as it
// would have looked drawn there directly.
int MakeDrawTarget(int width, int height);
// Selects an off-screen target made by MakeDrawTarget; other handles select the back buffer.
void SelectDrawTarget(int image);
bool IsBackBufferSelected();
// Reads one pixel of an off-screen target as 0xAARRGGBB (premultiplied); 0 for a bad handle.
unsigned ReadDrawTargetPixel(int image, int x, int y);

// Copies the back buffer's picture into an off-screen target of the same size
// (a frozen picture, drawn back later without transparency); the draw target is kept.
void CopyBackBufferInto(int target);

// Reads a rectangle of an off-screen target, or of the back buffer for any
// other handle, as rows of 0xAARRGGBB; empty when the rectangle is not inside.
std::vector<unsigned> ReadPixels(int image, int x, int y, int width, int height);

// Writes a PNG from rows of 0xAARRGGBB pixels; returns 0 on success (snapshots, fixtures).
int SavePixelsPng(const std::string& path, int width, int height,
                      const std::vector<unsigned>& argb);

}  // namespace kit
