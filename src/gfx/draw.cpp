/*
 * Draws shapes and text through the kit, and looks after the font table and the two layers. The
 * InWorld functions subtract ViewOrigin to get screen positions; aligned text is shifted by its
 * measured size and ends in DrawOutlinedText. LoadFonts has to fill the table before its handles
 * are of use. ComposeLayers lays both layers on the current target and then empties them for the
 * next round of drawing.
 */
#include "gfx/draw.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "kit/render/image.h"
#include "kit/platform/log.h"
#include "kit/render/text.h"
#include "kit/kit.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace {
// The position in this array is the index used with FontTable::Font. LoadFonts loops to a fixed 4,
// so a further size needs that bound raised too.
constexpr int kFontSizes[] = {16, 32, 48, 8};
}  // namespace

void DrawBoxInWorld(double x1, double y1, double x2, double y2, int colour) {
  // Floor rounds down on both sides of zero, where a bare cast would turn both -0.5 and 0.5 into 0
  // and make shapes stick at the screen's left and top edges.
  kit::DrawBox(static_cast<int>(std::floor(x1 - ViewOrigin.x)),
               static_cast<int>(std::floor(y1 - ViewOrigin.y)),
               static_cast<int>(std::floor(x2 - ViewOrigin.x)),
               static_cast<int>(std::floor(y2 - ViewOrigin.y)), colour, true);
}

void DrawCircleInWorld(double x, double y, double radius, int colour) {
  kit::DrawCircle(static_cast<int>(std::floor(x - ViewOrigin.x)),
                  static_cast<int>(std::floor(y - ViewOrigin.y)),
                  static_cast<int>(std::floor(radius)), colour, true);
}

int DrawOutlinedText(int x, int y, int colour, int font, double scaleX, double scaleY,
                     const std::string& text) {
  int red = 0, green = 0, blue = 0;
  kit::SplitColour(colour, red, green, blue);
  // The outline is the text colour at a third of its brightness, so (255, 128, 0) gives (85, 42,
  // 0). Four copies one pixel off diagonally form it, and the text itself comes last to lie on
  // top.
  const int outline = kit::MakeColour(red / 3, green / 3, blue / 3);
  kit::DrawText(x - 1, y - 1, scaleX, scaleY, text, outline, font);
  kit::DrawText(x + 1, y - 1, scaleX, scaleY, text, outline, font);
  kit::DrawText(x - 1, y + 1, scaleX, scaleY, text, outline, font);
  kit::DrawText(x + 1, y + 1, scaleX, scaleY, text, outline, font);
  return kit::DrawText(x, y, scaleX, scaleY, text, colour, font);
}

int DrawAlignedText(int x, int y, int colour, int font, int align, double scaleX, double scaleY,
                    const std::string& text) {
  const int w = kit::TextWidth(text, font);
  // The height comes from a fixed sample, not from the text, so different strings at one y share a
  // line.
  const int h = kit::TextHeightVertical("AA", font);
  const int dy = static_cast<int>(h * scaleY * 0.5);
  int dx = 0;
  // x is the left edge for a negative align, the centre for 0 and the right edge above 0. A width
  // of 100 at scaleX 2 shifts the text by 100 when centred and by 200 when right-aligned.
  if (align == 0) dx = static_cast<int>(w * scaleX * 0.5);
  if (align > 0) dx = static_cast<int>(w * scaleX);
  return DrawOutlinedText(x - dx, y - dy, colour, font, scaleX, scaleY, text);
}

int DrawAlignedTextInWorld(double x, double y, int colour, int font, int align, double scaleX,
                           double scaleY, const std::string& text) {
  return DrawAlignedText(static_cast<int>(x - ViewOrigin.x), static_cast<int>(y - ViewOrigin.y),
                         colour, font, align, scaleX, scaleY, text);
}

std::string IntToText(int value, int minimumDigits) {
  // The padded width includes the minus sign, so one is added for it: -5 with two digits gives
  // width 3 and "-05". A width outside 1 to 7 prints without padding.
  const int width = minimumDigits + (value < 0 ? 1 : 0);
  char buffer[32];
  if (width >= 1 && width <= 7) {
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d", value);
  }
  return buffer;
}

namespace FontTable {
namespace {
std::map<int, int>& Table() {
  static std::map<int, int> table;
  return table;
}
}  // namespace

// An index not yet set is added with the value 0, so reading before LoadFonts gives 0.
int& Font(int index) { return Table()[index]; }
}  // namespace FontTable

void ResetDrawing() {
  ViewOrigin = ViewOriginData{};
  UpperLayer = 0;
  LowerLayer = 0;
  FontTable::Table().clear();
}

bool LoadFonts() {
  // Opening the file is what makes its face usable here; a file that will
  // not open as a font leaves the table empty and the game without text.
  const int first = kit::CreateFontFromFile(asset::kFontFile, kFontSizes[0]);
  if (first <= 0) {
    kit::AddLogLine("フォント読み込み失敗");
    return false;
  }
  FontTable::Font(0) = first;
  for (int index = 1; index < 4; ++index) {
    FontTable::Font(index) = kit::CreateFontFromFile(asset::kFontFile, kFontSizes[index]);
  }
  return true;
}

void ComposeLayers() {
  kit::DrawImage(0, 0, LowerLayer, true);
  kit::DrawImage(0, 0, UpperLayer, true);
  // A missing layer must not clear the back buffer in its place.
  for (int layer : {UpperLayer, LowerLayer}) {
    kit::SelectDrawTarget(layer);
    if (!kit::IsBackBufferSelected()) kit::ClearDrawTarget();
  }
  // The loop leaves a layer selected; without this, later drawing would land there.
  kit::SelectBackBuffer();
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith drawingReset{kit::ResetStep::kState, [] {
  ResetDrawing();
}};
}  // namespace
