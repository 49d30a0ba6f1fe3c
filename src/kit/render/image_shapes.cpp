/*
 * Turns boxes and circles into lists of rectangles or points and hands them to internal::Draw.
 * PrepareShape comes first and fills in kind, blend and colour; the drawing function then adds the
 * geometry and its count.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"

namespace kit {

using internal::brightB;
using internal::brightG;
using internal::brightR;
using internal::OpacityNow;
using internal::Scale255;

namespace {
// Shapes take the brightness and opacity as images do.
bool PrepareShape(int colour, internal::ShapeKind kind, internal::ShapeDraw& shape) {
  if (!internal::Renderer()) return false;
  const int opacity = OpacityNow();
  shape.kind = kind;
  shape.blend = opacity < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  // Bits above the low 24 of the colour are ignored; alpha comes from the opacity alone.
  shape.colour = SDL_Color{Scale255(brightR, (colour >> 16) & 255),
                           Scale255(brightG, (colour >> 8) & 255), Scale255(brightB, colour & 255),
                           static_cast<Uint8>(opacity)};
  return true;
}
}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, int colour, bool filled) {
  internal::ShapeDraw shape;
  const auto kind = filled ? internal::ShapeKind::kFilledRects : internal::ShapeKind::kOutlinedRect;
  if (x1 == x2 || y1 == y2 || !PrepareShape(colour, kind, shape)) return;
  // Corners may come in either order, and the larger coordinates are exclusive: 10, 10 to 13, 12
  // gives a rectangle 3 wide and 2 high.
  const SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
  shape.rects = &rect;
  shape.count = 1;
  internal::Draw(shape);
}

void DrawCircle(int x, int y, int radius, int colour, bool filled) {
  internal::ShapeDraw shape;
  const auto kind = filled ? internal::ShapeKind::kFilledRects : internal::ShapeKind::kPoints;
  if (radius < 0 || !PrepareShape(colour, kind, shape)) return;
  // Kept between calls: a circle is drawn for every shot of every frame.
  static std::vector<SDL_Rect> spans;
  static std::vector<SDL_Point> points;
  spans.clear();
  points.clear();
  const double r = radius + 0.5;  // pixel centres within half a pixel of the rim count
  for (int dy = -radius; dy <= radius; ++dy) {
    // The root's argument stays positive because |dy| is at most radius. Radius 2 gives half
    // widths 1, 2, 2, 2, 1; radius 0 gives a single pixel.
    const int half = static_cast<int>(std::sqrt(r * r - static_cast<double>(dy) * dy));
    if (filled) {
      spans.push_back(SDL_Rect{x - half, y + dy, 2 * half + 1, 1});
    } else {
      // Walking rows alone leaves gaps where the rim runs nearly flat, so the same offsets are
      // also plotted with the axes swapped.
      points.push_back(SDL_Point{x - half, y + dy});
      points.push_back(SDL_Point{x + half, y + dy});
      points.push_back(SDL_Point{x + dy, y - half});
      points.push_back(SDL_Point{x + dy, y + half});
    }
  }
  // Taken only after the lists are complete, since growing a vector can move its data.
  shape.rects = spans.data();
  shape.points = points.data();
  shape.count = static_cast<int>(filled ? spans.size() : points.size());
  internal::Draw(shape);
}

}  // namespace kit
