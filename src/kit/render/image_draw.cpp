/*
 * Turns an image handle and a placement into one TextureDraw, and draws nothing when the handle is
 * not found. PrepareDraw fills in the drawing state and the handle's source rectangle, the caller
 * then sets the destination and any crop, turn or flip, and Issue sends the result on its way.
 * That order matters, because PrepareDraw overwrites the whole struct. DrawImage alone can skip
 * this path, replaying a target's recorded drawing instead of copying its picture.
 */
#include <cmath>
#include <numbers>

#include <SDL.h>

#include "kit/render/image.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"

namespace kit {
namespace {

using internal::FindImage;
using internal::ImageEntry;
using internal::TextureDraw;
using internal::brightB;
using internal::brightG;
using internal::brightR;
using internal::OpacityNow;
using internal::PremultipliedDraw;

// The state for one copy of the image; a target's picture is brought up to date.
bool PrepareDraw(const ImageEntry& entry, bool transparent, TextureDraw& draw) {
  // A target's picture is premultiplied and a loaded one has straight alpha, so each needs its own
  // blend state.
  if (entry.target) {
    if (entry.target.get() == internal::SelectedTarget()) return false;  // never into itself
    SDL_Texture* picture = entry.target->Picture();
    if (!picture) return false;
    draw = PremultipliedDraw(picture, transparent);
  } else {
    draw = internal::StraightDraw(entry.texture, transparent);
  }
  // Set last, since both branches replace the whole draw; a caller wanting only part of the image
  // changes source after this returns.
  draw.source = entry.source;
  return true;
}

void Issue(const ImageEntry& entry, const TextureDraw& draw) {
  // A target's picture may change before a list holding it is played, so it
  // goes straight into the picture of the target being drawn.
  if (entry.target && internal::SelectedTarget()) {
    internal::SelectedTarget()->DrawIntoPicture(draw);
  } else {
    internal::Draw(draw);
  }
}

void Copy(const ImageEntry& entry, const SDL_FRect& dest, bool transparent) {
  TextureDraw draw;
  if (!PrepareDraw(entry, transparent, draw)) return;
  draw.dest = dest;
  Issue(entry, draw);
}

// source is in texture coordinates, so callers add the entry's own origin first. centre is
// measured from the top left of dest, in drawn pixels.
void CopyEx(const ImageEntry& entry, const SDL_Rect& source, const SDL_FRect& dest, double degrees,
            const SDL_FPoint* centre, bool mirrored, bool transparent) {
  TextureDraw draw;
  if (!PrepareDraw(entry, transparent, draw)) return;
  draw.source = source;
  draw.dest = dest;
  // Unturned and unflipped it is a plain copy: the software renderer would
  // otherwise put it through its rotation code, a new surface every time.
  draw.transformed = degrees != 0.0 || mirrored;
  draw.angle = degrees;
  draw.hasCentre = centre != nullptr;
  if (centre) draw.centre = *centre;
  draw.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  Issue(entry, draw);
}

}  // namespace

void DrawImage(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // A whole target laid down unchanged plays what was drawn into it.
  const bool unchanged = transparent && OpacityNow() == 255 && brightR == 255 &&
                         brightG == 255 && brightB == 255;
  // Play takes only a position, so a handle covering just part of the target has to go through
  // Copy, which can crop.
  if (entry->target && unchanged && entry->target->CanPlay() && entry->source.x == 0 &&
      entry->source.y == 0 && entry->source.w == entry->target->Width() &&
      entry->source.h == entry->target->Height()) {
    entry->target->Play(x, y);
    return;
  }
  Copy(*entry,
       SDL_FRect{static_cast<float>(x), static_cast<float>(y),
                 static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageAt(float x, float y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // The software renderer truncates toward zero, which would leave a one-pixel
  // overlap between tiles on either side of x = 0.
  if (internal::DrawsInSoftware()) {
    // With 32-pixel tiles at -0.5 and 31.5, truncation gives 0 and 31, one pixel too close; floor
    // gives -1 and 31, exactly a tile apart.
    x = std::floor(x);
    y = std::floor(y);
  }
  Copy(*entry,
       SDL_FRect{x, y, static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)},
       transparent);
}

void DrawImageRowsAt(float x, float y, int firstRow, int endRow, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // Rows count from the top of the image and endRow is excluded: rows 10 to 50 of an image 40 high
  // become 10 to 40. An empty or reversed range draws nothing.
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, entry->source.h);
  if (firstRow >= endRow) return;
  if (internal::DrawsInSoftware()) {  // as DrawImageAt
    x = std::floor(x);
    y = std::floor(y);
  }
  TextureDraw draw;
  if (!PrepareDraw(*entry, transparent, draw)) return;
  // Added rather than assigned, as the handle's picture may start partway down its texture.
  draw.source.y += firstRow;
  draw.source.h = endRow - firstRow;
  // The rows land where the whole image would have put them: with y = 100, rows 10 to 30 are drawn
  // at 110, 20 high.
  draw.dest = SDL_FRect{x, y + static_cast<float>(firstRow), static_cast<float>(entry->source.w),
                        static_cast<float>(endRow - firstRow)};
  Issue(*entry, draw);
}

// The corners may come in either order, and a reversed pair flips the image along that axis: x1 =
// 50, x2 = 10 fills 10 to 50 mirrored. Equal coordinates leave no area, so nothing is drawn.
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || x1 == x2 || y1 == y2) return;
  const SDL_FRect dest{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                       static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1))};
  // Corners in the usual order need no flip, so this stays a plain copy with transformed unset.
  if (x2 > x1 && y2 > y1) {
    Copy(*entry, dest, transparent);
    return;
  }
  TextureDraw draw;
  if (!PrepareDraw(*entry, transparent, draw)) return;
  draw.dest = dest;
  draw.transformed = true;
  // Both flips can apply at once; combining the flags gives an int, hence the cast back.
  draw.flip = static_cast<SDL_RendererFlip>((x2 < x1 ? SDL_FLIP_HORIZONTAL : 0) |
                                            (y2 < y1 ? SDL_FLIP_VERTICAL : 0));
  Issue(*entry, draw);
}

void DrawImageMirrored(int x, int y, int image, bool transparent) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  const SDL_FRect dest{static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(entry->source.w), static_cast<float>(entry->source.h)};
  CopyEx(*entry, entry->source, dest, 0.0, nullptr, true, transparent);
}

void DrawImagePart(int destX, int destY, int srcX, int srcY, int width, int height, int image,
                   bool transparent, bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry || width <= 0 || height <= 0) return;
  const SDL_Rect asked{srcX, srcY, width, height};
  // srcX and srcY count from the handle's own corner, so clipping to its size keeps out whatever
  // else shares the texture.
  const SDL_Rect whole{0, 0, entry->source.w, entry->source.h};
  SDL_Rect part;
  if (!SDL_IntersectRect(&asked, &whole, &part)) return;
  // Mirrored, the right edge of what was asked lands on the left of the destination.
  const int offsetX = mirrored ? (asked.x + asked.w) - (part.x + part.w) : part.x - asked.x;
  // Clipping shifts and shrinks the destination instead of stretching what is left. Asking for 20
  // columns from -4 of an image 10 wide leaves columns 0 to 10, drawn 4 right of destX, or 6 when
  // mirrored.
  const SDL_FRect dest{static_cast<float>(destX + offsetX),
                       static_cast<float>(destY + part.y - asked.y), static_cast<float>(part.w),
                       static_cast<float>(part.h)};
  const SDL_Rect source{entry->source.x + part.x, entry->source.y + part.y, part.w, part.h};
  CopyEx(*entry, source, dest, 0.0, nullptr, mirrored, transparent);
}

void DrawImageRotated(double x, double y, double scale, double angle, int image, bool transparent,
                      bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // (x, y) is where the image's middle goes: 50 by 20 at scale 2 is drawn 100 by 40, its corner 50
  // left of and 20 above that point.
  const double w = entry->source.w * scale, h = entry->source.h * scale;
  const SDL_FRect dest{static_cast<float>(x - w / 2), static_cast<float>(y - h / 2),
                       static_cast<float>(w), static_cast<float>(h)};
  // Angles arrive in radians and SDL turns by degrees, so pi / 2 becomes 90.
  CopyEx(*entry, entry->source, dest, angle * 180.0 / std::numbers::pi, nullptr, mirrored,
         transparent);
}

void DrawImageRotatedAbout(float x, float y, float pivotX, float pivotY, double scale, double angle,
                           int image, bool transparent, bool mirrored) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return;
  // The pivot is given in unscaled image pixels. Scaling it once for both the corner and the
  // centre keeps it on (x, y) at any angle: pivot (10, 5) at scale 2 and (100, 100) puts the
  // corner at (80, 90) and the centre (20, 10) further on.
  const float px = static_cast<float>(pivotX * scale), py = static_cast<float>(pivotY * scale);
  const SDL_FRect dest{x - px, y - py, static_cast<float>(entry->source.w * scale),
                       static_cast<float>(entry->source.h * scale)};
  const SDL_FPoint centre{px, py};
  CopyEx(*entry, entry->source, dest, angle * 180.0 / std::numbers::pi, &centre, mirrored,
         transparent);
}

}  // namespace kit
