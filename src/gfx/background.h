#pragma once
// The scrolling sky, cloud row and three ground layers.
#include <vector>

// One row of tiles: the image drawn count times at (i * width + shift, top).
struct BackgroundRow {
  int image = 0;
  int width = 128;  // the image's width, 128 when the image is missing
  float start = 0.0f;
  float shift = 0.0f;
  int count = 0;
  float top = 0.0f;
  int opacity = 255;  // 255: no blending
  // The i-th tile's left edge, in single precision as it is drawn.
  float TileX(int i) const { return static_cast<float>(i * width) + shift; }
};

// The cloud row and the far, middle and near ground, back to front, for the
// current frame count and view origin.
std::vector<BackgroundRow> BackgroundRows();

void DrawBackground();
