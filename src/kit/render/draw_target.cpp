/*
 * Sends pictures and shapes to the renderer at once or, while a target is selected, into that
 * target's command list. Play replays a list onto the back buffer or copies it into another
 * target; Picture renders the commands not yet drawn into a texture, and Grow folds a long list
 * into that texture so the list can restart. Commands hold raw texture pointers, so textures given
 * up meanwhile wait in a shared retired list until no live target holds commands.
 */
#include "kit/render/draw_target.h"

#include <algorithm>
#include <new>

#include "kit/render/direct_draw.h"
#include "kit/render/render_internal.h"

namespace kit::internal {
namespace {

// A target that gathers more draws than this without being cleared (the
// title screen piles the status display up and never shows it) draws them
// into its picture and starts a new list, so memory stays bounded.
constexpr std::size_t kMaxCommands = 1024;
// Rectangles and points are counted together, because a few commands can carry many of them: 100
// commands of 700 points make 70,000 parts, past this limit of 65,536, while the command count is
// far below 1024.
constexpr std::size_t kMaxShapeParts = 64 * 1024;

DrawTarget* selected = nullptr;
long targetSwitches = 0;
long readBacks = 0;
std::vector<DrawTarget*> liveTargets;
std::vector<SDL_Texture*> retired;

bool AnyTargetHoldsDraws() {
  return std::any_of(liveTargets.begin(), liveTargets.end(),
                     [](const DrawTarget* target) { return target->HoldsDraws(); });
}

void DestroyRetiredIfUnused() {
  if (retired.empty() || AnyTargetHoldsDraws()) return;
  DestroyRetiredTextures();
}

// When DrawDirect declines, the texture's state is set again before the copy, because it stays on
// the texture and another draw may have left a different tint, fade or filter. Only dest moves:
// SDL takes the rotation centre relative to dest, so a dest.x of 10.5 moved by 3 becomes 13.5 with
// the centre unchanged.
void DrawOnRendererAt(const TextureDraw& draw, int x, int y) {
  if (DrawDirect(draw, x, y)) return;
  SDL_Texture* texture = draw.texture;
  SDL_SetTextureScaleMode(texture, draw.scale);
  SDL_SetTextureColorMod(texture, draw.modulation.r, draw.modulation.g, draw.modulation.b);
  SDL_SetTextureAlphaMod(texture, draw.modulation.a);
  SDL_SetTextureBlendMode(texture, draw.blend);
  SDL_FRect dest = draw.dest;
  dest.x += static_cast<float>(x);
  dest.y += static_cast<float>(y);
  if (draw.transformed) {
    SDL_RenderCopyExF(Renderer(), texture, &draw.source, &dest, draw.angle,
                      draw.hasCentre ? &draw.centre : nullptr, draw.flip);
  } else {
    SDL_RenderCopyF(Renderer(), texture, &draw.source, &dest);
  }
}

void IssueShape(const ShapeDraw& shape) {
  if (FillDirect(shape)) return;
  SDL_Renderer* renderer = Renderer();
  SDL_SetRenderDrawBlendMode(renderer, shape.blend);
  SDL_SetRenderDrawColor(renderer, shape.colour.r, shape.colour.g, shape.colour.b, shape.colour.a);
  switch (shape.kind) {
    case ShapeKind::kFilledRects:
      SDL_RenderFillRects(renderer, shape.rects, shape.count);
      break;
    case ShapeKind::kOutlinedRect:
      SDL_RenderDrawRect(renderer, shape.rects);
      break;
    case ShapeKind::kPoints:
      SDL_RenderDrawPoints(renderer, shape.points, shape.count);
      break;
  }
}

}  // namespace

void DrawOnRenderer(const TextureDraw& draw) { DrawOnRendererAt(draw, 0, 0); }

void Draw(const TextureDraw& draw) {
  if (selected) {
    selected->Record(draw);
  } else {
    BeforeDrawingOnBackBuffer(nullptr);
    DrawOnRendererAt(draw, 0, 0);
  }
}

void Draw(const ShapeDraw& shape) {
  if (shape.count <= 0) return;
  if (selected) {
    selected->Record(shape);
  } else {
    // A single filled rectangle without blending replaces what lies under it, so its area is
    // passed on; other shapes pass nullptr.
    const bool opaqueBox = shape.kind == ShapeKind::kFilledRects && shape.count == 1 &&
                           shape.blend == SDL_BLENDMODE_NONE;
    BeforeDrawingOnBackBuffer(opaqueBox ? shape.rects : nullptr);
    IssueShape(shape);
  }
}

void SetRendererTarget(SDL_Texture* texture) {
  SDL_Renderer* renderer = Renderer();
  if (!renderer || SDL_GetRenderTarget(renderer) == texture) return;
  SDL_SetRenderTarget(renderer, texture);
  ++targetSwitches;
}

long RendererTargetSwitchCount() { return targetSwitches; }
void CountReadBack() { ++readBacks; }
long ReadBackCount() { return readBacks; }

void SelectTarget(DrawTarget* target) { selected = target; }
DrawTarget* SelectedTarget() { return selected; }

// The caller gives the texture up here. It is destroyed at once when all lists are empty;
// otherwise it waits, even if no pending command names it, since the lists are not searched for
// the pointer.
void RetireTexture(SDL_Texture* texture) {
  if (!texture) return;
  if (AnyTargetHoldsDraws()) {
    retired.push_back(texture);
  } else {
    DestroyTexture(texture);
  }
}

void DestroyRetiredTextures() {
  for (SDL_Texture* texture : retired) DestroyTexture(texture);
  retired.clear();
}

DrawTarget::DrawTarget(int width, int height) : width_(width), height_(height) {
  liveTargets.push_back(this);
}

DrawTarget::~DrawTarget() {
  if (selected == this) selected = nullptr;
  liveTargets.erase(std::find(liveTargets.begin(), liveTargets.end(), this));
  if (picture_) DestroyTexture(picture_);
}

// A draw that finds no memory for its place in the list is left out of this
// frame's picture: a missing sprite for a frame, not an ended game.
void DrawTarget::Record(const TextureDraw& draw) {
  Command command;
  command.draw = draw;
  try {
    commands_.push_back(command);
  } catch (const std::bad_alloc&) {
    return;
  }
  Grow();
}

void DrawTarget::Record(const ShapeDraw& shape) {
  Command command;
  command.shape = true;
  command.kind = shape.kind;
  command.colour = shape.colour;
  command.blend = shape.blend;
  command.count = shape.count;
  const bool points = shape.kind == ShapeKind::kPoints;
  // An index rather than a pointer, because the arrays may move when they grow. With 5 rectangles
  // stored, a shape of 3 gets first = 5 and takes slots 5 to 7.
  command.first = points ? points_.size() : rects_.size();
  try {
    if (points) {
      points_.insert(points_.end(), shape.points, shape.points + shape.count);
    } else {
      rects_.insert(rects_.end(), shape.rects, shape.rects + shape.count);
    }
    commands_.push_back(command);
  } catch (const std::bad_alloc&) {
    // Its parts go with it: the list stays as it was before.
    if (points) {
      points_.resize(command.first);
    } else {
      rects_.resize(command.first);
    }
    return;
  }
  Grow();
}

// Call only once the picture holds the whole list, as the commands are dropped here for good.
// Setting flattened_ makes CanPlay false until Clear, since playing the list would then miss what
// was folded in.
void DrawTarget::ForgetListInPicture() {
  commands_.clear();
  rects_.clear();
  points_.clear();
  drawnIntoPicture_ = 0;
  flattened_ = true;
  DestroyRetiredIfUnused();
}

void DrawTarget::Grow() {
  if (commands_.size() < kMaxCommands && rects_.size() + points_.size() < kMaxShapeParts) return;
  if (!Picture()) return;  // without a picture the list is all there is
  ForgetListInPicture();
}

// Picture comes first so that earlier commands are already in the texture and this draw lands on
// top of them. The renderer's former target is put back before the list is dropped.
void DrawTarget::DrawIntoPicture(const TextureDraw& draw) {
  SDL_Texture* picture = Picture();
  if (!picture) return;
  SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
  SetRendererTarget(picture);
  DrawOnRendererAt(draw, 0, 0);
  SetRendererTarget(previous);
  ForgetListInPicture();
}

void DrawTarget::Clear() {
  commands_.clear();
  rects_.clear();
  points_.clear();
  drawnIntoPicture_ = 0;
  flattened_ = false;
  // The texture is kept and wiped at the next Picture call, so clearing a target needs no renderer
  // switch.
  pictureNeedsClear_ = true;
  DestroyRetiredIfUnused();
}

void DrawTarget::Issue(const Command& command, int x, int y) const {
  if (!command.shape) {
    DrawOnRendererAt(command.draw, x, y);
    return;
  }
  ShapeDraw shape{command.kind, command.colour, command.blend, nullptr, nullptr, command.count};
  static std::vector<SDL_Rect> movedRects;
  static std::vector<SDL_Point> movedPoints;
  if (command.kind == ShapeKind::kPoints) {
    shape.points = points_.data() + command.first;
    if (x != 0 || y != 0) {
      movedPoints.assign(shape.points, shape.points + shape.count);
      for (SDL_Point& p : movedPoints) p = SDL_Point{p.x + x, p.y + y};
      shape.points = movedPoints.data();
    }
  } else {
    shape.rects = rects_.data() + command.first;
    if (x != 0 || y != 0) {
      movedRects.assign(shape.rects, shape.rects + shape.count);
      for (SDL_Rect& r : movedRects) r = SDL_Rect{r.x + x, r.y + y, r.w, r.h};
      shape.rects = movedRects.data();
    }
  }
  IssueShape(shape);
}

void DrawTarget::Play(int x, int y) const {
  if (selected == this) return;  // a target never draws into itself
  if (!selected) {
    if (!commands_.empty()) BeforeDrawingOnBackBuffer(nullptr);
    for (const Command& command : commands_) Issue(command, x, y);
    return;
  }
  // Into another target: its list takes copies, moved by (x, y).
  for (const Command& command : commands_) {
    if (!command.shape) {
      TextureDraw moved = command.draw;
      moved.dest.x += static_cast<float>(x);
      moved.dest.y += static_cast<float>(y);
      selected->Record(moved);
      continue;
    }
    // Local arrays suffice because Record copies the parts into the selected target before
    // returning. The offset is added to the copies, so nested plays add up: a rectangle at x = 2
    // played at 10 into a target that is then played at 5 ends at 17.
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Point> points;
    ShapeDraw shape{command.kind, command.colour, command.blend, nullptr, nullptr, command.count};
    if (command.kind == ShapeKind::kPoints) {
      for (int i = 0; i < command.count; ++i) {
        const SDL_Point& p = points_[command.first + static_cast<std::size_t>(i)];
        points.push_back(SDL_Point{p.x + x, p.y + y});
      }
      shape.points = points.data();
    } else {
      for (int i = 0; i < command.count; ++i) {
        const SDL_Rect& r = rects_[command.first + static_cast<std::size_t>(i)];
        rects.push_back(SDL_Rect{r.x + x, r.y + y, r.w, r.h});
      }
      shape.rects = rects.data();
    }
    selected->Record(shape);
  }
}

SDL_Texture* DrawTarget::Picture() {
  SDL_Renderer* renderer = Renderer();
  if (!renderer) return nullptr;
  if (!picture_) {
    picture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 width_, height_);
    if (!picture_) return nullptr;
    // A new target texture has undefined contents, so it must be cleared before the first command.
    pictureNeedsClear_ = true;
  }
  if (!pictureNeedsClear_ && drawnIntoPicture_ == commands_.size()) return picture_;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SetRendererTarget(picture_);
  if (pictureNeedsClear_) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    pictureNeedsClear_ = false;
  }
  // Only commands added since the last call are issued: with 10 already drawn and 14 listed,
  // indices 10 to 13 run. Issuing earlier ones again would blend translucent pictures twice.
  for (; drawnIntoPicture_ < commands_.size(); ++drawnIntoPicture_) {
    Issue(commands_[drawnIntoPicture_], 0, 0);
  }
  SetRendererTarget(previous);
  return picture_;
}

}  // namespace kit::internal
