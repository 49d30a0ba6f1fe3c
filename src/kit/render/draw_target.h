#pragma once
// Shared by the kit's image and text modules only: where drawing goes.
//
// The renderer always draws into the back buffer. What is drawn into an
// off-screen target is kept as a list of drawing commands; composing the
// target plays the list onto the picture, exactly as if it had been drawn
// there directly. So no frame reads pixels back, selecting a target never
// switches (and flushes) the renderer, and composing costs only what was
// drawn. A target's own picture (premultiplied, as a texture) is made only
// when it is used in another way: scaled, turned, faded, read back.
#include <cstddef>
#include <memory>
#include <vector>

#include <SDL.h>

namespace kit::internal {

// One copy of (part of) a texture with the drawing state it was given.
struct TextureDraw {
  SDL_Texture* texture = nullptr;
  SDL_Rect source{};
  SDL_FRect dest{};
  bool transformed = false;  // through SDL_RenderCopyExF: angle, centre, flip
  double angle = 0.0;        // degrees, clockwise
  bool hasCentre = false;
  SDL_FPoint centre{};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color modulation{255, 255, 255, 255};
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
};

enum class ShapeKind { kFilledRects, kOutlinedRect, kPoints };

// Filled rectangles, one outlined rectangle, or points, in one colour.
struct ShapeDraw {
  ShapeKind kind = ShapeKind::kFilledRects;
  SDL_Color colour{};
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  const SDL_Rect* rects = nullptr;  // kFilledRects and kOutlinedRect
  const SDL_Point* points = nullptr;  // kPoints
  int count = 0;
};

class DrawTarget;

// Draws at once to whatever the renderer is pointed at.
void DrawOnRenderer(const TextureDraw& draw);

// Draws to the selected target: the back buffer at once, a target records.
void Draw(const TextureDraw& draw);
void Draw(const ShapeDraw& shape);

// Selects where drawing goes; nullptr is the back buffer.
void SelectTarget(DrawTarget* target);
DrawTarget* SelectedTarget();

// Points the renderer at a texture (nullptr: the window), counting the
// switches that change it: each one flushes the renderer's queue.
void SetRendererTarget(SDL_Texture* texture);
long RendererTargetSwitchCount();
void CountReadBack();
long ReadBackCount();

// Destroys a texture once no target still holds a drawing of it.
void RetireTexture(SDL_Texture* texture);
// At shutdown, after every target is gone.
void DestroyRetiredTextures();

class DrawTarget {
 public:
  DrawTarget(int width, int height);
  ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void Record(const TextureDraw& draw);
  void Record(const ShapeDraw& shape);
  // Draws straight into the target's own picture (a source that may change
  // before the list would be played, such as another target's picture).
  void DrawIntoPicture(const TextureDraw& draw);
  void Clear();
  bool HoldsDraws() const { return !commands_.empty(); }

  // Whether the list still holds everything drawn since the last clear.
  bool CanPlay() const { return !flattened_; }
  // Draws the list to the selected target, moved by (x, y).
  void Play(int x, int y) const;
  // The target's picture, premultiplied, brought up to date; nullptr when
  // the renderer cannot make it.
  SDL_Texture* Picture();

 private:
  struct Command {
    bool shape = false;
    TextureDraw draw;
    ShapeKind kind = ShapeKind::kFilledRects;
    SDL_Color colour{};
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    std::size_t first = 0;  // into rects_ or points_
    int count = 0;
  };
  void Issue(const Command& command, int x, int y) const;
  void Grow();
  // The picture now holds all that was drawn: the list starts again empty.
  void ForgetListInPicture();

  int width_, height_;
  SDL_Texture* picture_ = nullptr;
  bool pictureNeedsClear_ = true;
  std::size_t drawnIntoPicture_ = 0;  // commands already in the picture
  bool flattened_ = false;            // the picture holds draws the list no longer has
  std::vector<Command> commands_;
  std::vector<SDL_Rect> rects_;
  std::vector<SDL_Point> points_;
};

}  // namespace kit::internal
