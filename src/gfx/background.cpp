#include "gfx/background.h"

#include <cmath>

#include "app/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/image.h"
#include "res/asset_names.h"

namespace {

// What the scroll arithmetic assumes for an image that is not there.
constexpr int kMissingImageSide = 128;

// k and the top edge arrive in double precision; the product with the camera
// is rounded to single precision and the rest of the arithmetic stays there,
// so rows land on the same pixels as the game always drew them.
BackgroundRow MakeRow(int image, int width, double cx, double k, double top, int opacity) {
  const int screenWidth = GameState.screenWidth;
  BackgroundRow row;
  row.image = image;
  row.width = width;
  row.start = static_cast<float>((-(screenWidth / 2) - cx) * k) + screenWidth / 2 - width;
  row.shift = std::fmod(row.start, static_cast<float>(-width));
  row.count = screenWidth / width + 2;
  row.top = static_cast<float>(top);
  row.opacity = opacity;
  return row;
}

}  // namespace

std::vector<BackgroundRow> BackgroundRows() {
  const double cx = GameState.frameCount * 1.5 + ViewOrigin.x;
  const double gy = 100 - ViewOrigin.y;
  const int H = GameState.screenHeight;

  const int cloud = GraphicsRegistry::Background(asset::kCloudLayer);
  int cw = kMissingImageSide, ch = kMissingImageSide;
  kit::GetImageSize(cloud, cw, ch);
  const int surface = GraphicsRegistry::Background(asset::kGroundLayer);
  int sw = kMissingImageSide, sh = kMissingImageSide;
  kit::GetImageSize(surface, sw, sh);

  return {
      MakeRow(cloud, cw, cx, 0.3f, 0.0, 255),
      MakeRow(surface, sw, cx, 0.8f * 0.4, (gy - 256) * 0.8f * 0.4 + H - sh, 120),
      MakeRow(surface, sw, cx, 0.8f * 0.7, (gy - 128) * 0.8f * 0.7 + H - sh, 180),
      MakeRow(surface, sw, cx, 0.8f, gy * 0.8f + H - sh, 255),
  };
}

void DrawBackground() {
  // Layers sit at fractional positions; smooth them while they are drawn.
  kit::SetBilinearFilter(true);
  const std::vector<BackgroundRow> rows = BackgroundRows();
  kit::SetBlend(kit::kBlendNone, 0);
  kit::DrawBox(0, 0, GameState.screenWidth, GameState.screenHeight, kit::MakeColour(0, 8, 68),
               true);
  for (const BackgroundRow& row : rows) {
    if (row.opacity < 255) {
      kit::SetBlend(kit::kBlendAlpha, row.opacity);
    } else {
      kit::SetBlend(kit::kBlendNone, 0);
    }
    for (int i = 0; i < row.count; ++i) kit::DrawImageAt(row.TileX(i), row.top, row.image, true);
  }
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBilinearFilter(false);
}
