#include "gfx/status_display.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/render/image.h"
#include "shared/asset_names.h"
#include "kit/platform/resets.h"

namespace {

// The gauge is cut from 32-pixel cells: the centre piece and the caps reach
// half a cell past the frame's width on their side.
constexpr int kGaugeHeight = 32;
constexpr int kCell = 32;
constexpr int kHalfCell = 16;
// A frame is half the maximum wide, and no wider than this.
constexpr int kMaxFrameWidth = 250;

// How opaque each part is drawn, of 255.
constexpr int kFrameOpacity = 190;
constexpr int kFillingOpacity = 220;
constexpr int kTextOpacity = 200;

struct Tint {
  int red, green, blue;
};
constexpr Tint kHealthTint{220, 60, 60};
constexpr Tint kManaTint{70, 90, 250};

// The shot label lights up fully when the type changes, then fades over
// kLabelFrames frames to rest at kLabelRestOpacity.
constexpr int kLabelFrames = 60;
constexpr int kLabelRestOpacity = 90;
constexpr int kLabelFadeStep = 4;
constexpr int kLabelY = 40;
// The texts sit beside the centre line, a little above the gauges.
constexpr int kTextInset = 16;
constexpr int kTextRaise = 8;

std::string ShotLabel(int shotType) {
  switch (shotType) {
    case 0: return "ショット";
    case 1: return "ブレス";
    case 2: return "ビーム";
    default: return {};
  }
}

// Filling width: value scaled to the frame width, at least one pixel while
// anything is left. Widened so that large levels cannot overflow the product.
int FillWidth(std::int32_t value, int frameWidth, std::int32_t maximum) {
  if (maximum <= 0) return 0;
  int fill = static_cast<int>(static_cast<std::int64_t>(value) * frameWidth / maximum);
  if (fill <= 0 && value > 0) fill = 1;
  return fill;
}

void DrawShotLabel(const StatusValues& status) {
  if (ShotLabelTimer > 0) --ShotLabelTimer;
  if (status.shotType != LastShownShotType) {
    ShotLabelTimer = kLabelFrames;
    LastShownShotType = status.shotType;
  }
  kit::SetBlend(kit::kBlendAlpha, kLabelRestOpacity + kLabelFadeStep * ShotLabelTimer);
  DrawAlignedText(GameState.screenWidth / 2, kLabelY, kit::MakeColour(255, 255, 255),
                  FontTable::Font(0), 0, 1.0, 1.0, ShotLabel(status.shotType));
}

// Which way a gauge grows from the centre line, and its text with it.
enum class GaugeSide { Left, Right };

// One gauge: its frame, the filling in its tint and its text. Health grows to
// the left and mana to the right, mirrored about x; each piece is placed by
// how far it reaches from near to far pixels out from x.
void DrawGauge(GaugeSide side, std::int32_t value, std::int32_t maximum, Tint tint,
               const std::string& text, int x, int y) {
  const bool right = side == GaugeSide::Right;
  auto left = [&](int near, int far) { return right ? x + near : x - far; };
  auto whole = [&](int near, const char* image) {
    const int cell = GraphicsRegistry::Image(image);
    if (right) {
      kit::DrawImageMirrored(left(near, near + kCell), y, cell, true);
    } else {
      kit::DrawImage(left(near, near + kCell), y, cell, true);
    }
  };
  auto stretched = [&](int near, int far, const char* image) {
    kit::DrawImageStretched(left(near, far), y, left(near, far) + far - near, y + kGaugeHeight,
                            GraphicsRegistry::Image(image), true);
  };
  auto part = [&](int near, int sourceX, int width, const char* image) {
    kit::DrawImagePart(left(near, near + width), y, sourceX, 0, width, kGaugeHeight,
                       GraphicsRegistry::Image(image), true, right);
  };

  const int w = std::min(maximum / 2, kMaxFrameWidth);
  kit::SetBlend(kit::kBlendAlpha, kFrameOpacity);
  kit::SetBrightness(255, 255, 255);
  whole(-kHalfCell, asset::kGaugeOutRot);
  if (w > kHalfCell) {
    stretched(kHalfCell, w, asset::kGaugeOutMid);
    whole(w, asset::kGaugeOutEnd);
  } else if (w + kHalfCell > 0) {
    // A frame too short for its middle: the outer part of the end cap only.
    part(kHalfCell, 0, w + kHalfCell, asset::kGaugeOutEnd);
  }

  const int f = FillWidth(value, w, maximum);
  kit::SetBlend(kit::kBlendAlpha, kFillingOpacity);
  kit::SetBrightness(tint.red, tint.green, tint.blue);
  if (f > kHalfCell) {
    stretched(kHalfCell, f, asset::kGaugeValMid);
    whole(f, asset::kGaugeValEnd);
  } else if (f >= 1) {
    part(kHalfCell, kHalfCell, f, asset::kGaugeValEnd);
  }

  kit::SetBlend(kit::kBlendAlpha, kTextOpacity);
  kit::SetBrightness(255, 255, 255);
  DrawAlignedText(right ? x + kTextInset : x - kTextInset, y - kTextRaise, kit::MakeColour(255, 255, 255),
                  FontTable::Font(0), right ? -1 : 1, 1.0, 1.0, text);
}

}  // namespace

void DrawStatusDisplay(const StatusValues& status, int x, int y) {
  kit::SelectDrawTarget(UpperLayer);
  DrawShotLabel(status);
  DrawGauge(GaugeSide::Left, status.health, status.maxHealth, kHealthTint,
            "Health : " + IntToText(status.health) + " / " + IntToText(status.maxHealth), x, y);
  if (status.maxMana > 0) {
    DrawGauge(GaugeSide::Right, status.mana, status.maxMana, kManaTint,
              IntToText(status.mana) + " : Mana", x, y);
  }
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBrightness(255, 255, 255);
  kit::SelectDrawTarget(0);
}

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const kit::ResetWith statusDisplayReset{kit::ResetStep::kState, [] {
  ResetStatusDisplay();
}};
}  // namespace
