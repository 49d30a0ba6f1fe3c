#include "gfx/background.h"

#include <algorithm>
#include <cmath>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/render/image.h"
#include "kit/kit.h"
#include "shared/asset_names.h"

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
  row.start = static_cast<float>((-(screenWidth / 2) - cx) * k) + static_cast<float>(screenWidth / 2) -
              static_cast<float>(width);
  row.shift = std::fmod(row.start, static_cast<float>(-width));
  row.count = screenWidth / width + 2;
  row.top = static_cast<float>(top);
  row.opacity = opacity;
  return row;
}

// Screen rows [first, end) of a row's image rows [firstRow, endRow), with a
// row to spare on either side for filtering at fractional positions.
struct Band {
  int first = 0, end = 0;
};

Band ScreenBand(const BackgroundRow& row, int firstRow, int endRow) {
  const int top = static_cast<int>(std::floor(row.top));
  return Band{top + firstRow - 1, top + endRow + 1};
}

bool Overlap(const Band& a, const Band& b) { return a.first < b.end && b.first < a.end; }

// Whether the row's tiles cover the screen from side to side.
bool CoversWidth(const BackgroundRow& row) {
  return row.shift <= 0.0f && row.TileX(row.count) >= static_cast<float>(GameState.screenWidth);
}

// Draws image rows [firstRow, endRow) of every tile, leaving out the screen
// rows [hidden.first, hidden.end) that a row in front covers.
void DrawTiles(const BackgroundRow& row, int image, bool transparent, int firstRow, int endRow,
               const Band& hidden) {
  const int top = static_cast<int>(std::floor(row.top));
  const int hideFrom = std::clamp(hidden.first - top, firstRow, endRow);
  const int hideTo = std::clamp(hidden.end - top, hideFrom, endRow);
  for (int i = 0; i < row.count; ++i) {
    kit::DrawImageRowsAt(row.TileX(i), row.top, firstRow, hideFrom, image, transparent);
    kit::DrawImageRowsAt(row.TileX(i), row.top, hideTo, endRow, image, transparent);
  }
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

// The sky, then each row back to front, as the rows would look drawn whole
// with their opacity, but cheaper:
// - each row draws only the band of its image that holds anything, and not
//   what an opaque band of a row in front covers from side to side;
// - a row that lies over nothing but the sky is drawn as a copy of its image
//   already laid over the sky colour: opaque, so it is copied, not blended
//   (the clouds, and the far ground below them);
// - any other translucent row draws a copy whose alpha already holds its
//   opacity, which blends at the cost of a plain picture.
void DrawBackground() {
  // Layers sit at fractional positions; smooth them while they are drawn.
  kit::SetBilinearFilter(true);
  kit::SetBlend(kit::kBlendNone, 0);
  const std::vector<BackgroundRow> rows = BackgroundRows();
  const int sky = kit::MakeColour(0, 8, 68);
  const int W = GameState.screenWidth, H = GameState.screenHeight;

  // How each row is drawn. known: its image's rows are known (otherwise it is
  // drawn whole, as it is).
  struct Plan {
    bool known = false;
    kit::ImageRows ink;  // for a copy over the sky: all its rows
    int image = 0;
    bool opaque = false;  // a copy over the sky
  };
  std::vector<Plan> plans(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    plans[r].known = kit::GetImageRows(rows[r].image, plans[r].ink) == 0;
  }
  // Behind the front row's opaque band nothing shows.
  Band hidden;
  const std::size_t front = rows.size() - 1;
  const kit::ImageRows& frontInk = plans[front].ink;
  if (plans[front].known && rows[front].opacity == 255 && CoversWidth(rows[front]) &&
      frontInk.endOpaque - frontInk.firstOpaque > 4) {
    const Band band = ScreenBand(rows[front], frontInk.firstOpaque, frontInk.endOpaque);
    hidden = Band{band.first + 2, band.end - 2};
  }
  std::vector<Band> drawn;            // what the rows before have drawn on
  std::vector<Band> covered{hidden};  // screen rows painted opaque from side to side
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Plan& plan = plans[r];
    if (!plan.known) {
      drawn.push_back(Band{-(1 << 20), 1 << 20});
      continue;
    }
    // A copy over the sky paints all its rows: those without ink in the sky colour.
    int w = 0, h = 0;
    kit::GetImageSize(rows[r].image, w, h);
    const Band whole = ScreenBand(rows[r], 0, h);
    const bool overSky = std::none_of(drawn.begin(), drawn.end(),
                                      [&](const Band& before) { return Overlap(before, whole); });
    plan.image = rows[r].image;
    Band band = ScreenBand(rows[r], plan.ink.firstInk, plan.ink.endInk);
    if (overSky) {
      plan.image = kit::ImageOverColour(rows[r].image, rows[r].opacity, sky);
      plan.opaque = plan.image > 0;
    } else if (rows[r].opacity < 255) {
      plan.image = kit::ImageWithOpacity(rows[r].image, rows[r].opacity);
    }
    if (plan.opaque) {
      plan.ink.firstInk = 0;
      plan.ink.endInk = h;
      band = whole;
      if (CoversWidth(rows[r])) covered.push_back(Band{whole.first + 2, whole.end - 2});
    }
    drawn.push_back(band);
  }

  // The sky where no opaque row paints over it. With it every pixel is
  // painted opaque, so the back buffer's clear, which waits for the next
  // drawing, is left out.
  std::sort(covered.begin(), covered.end(),
            [](const Band& a, const Band& b) { return a.first < b.first; });
  kit::CoverWholeBackBuffer();
  int skyFrom = 0;
  for (const Band& band : covered) {
    if (band.end <= band.first) continue;
    if (band.first > skyFrom) kit::DrawBox(0, skyFrom, W, std::min(band.first, H), sky, true);
    skyFrom = std::max(skyFrom, band.end);
  }
  if (skyFrom < H) kit::DrawBox(0, skyFrom, W, H, sky, true);

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const BackgroundRow& row = rows[r];
    const Plan& plan = plans[r];
    if (!plan.known) {
      kit::SetBlend(row.opacity < 255 ? kit::kBlendAlpha : kit::kBlendNone, row.opacity);
      for (int i = 0; i < row.count; ++i) kit::DrawImageAt(row.TileX(i), row.top, row.image, true);
      kit::SetBlend(kit::kBlendNone, 0);
      continue;
    }
    const Band behind = r == front ? Band{} : hidden;
    DrawTiles(row, plan.image, !plan.opaque, plan.ink.firstInk, plan.ink.endInk, behind);
  }
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBilinearFilter(false);
}
