#include "gfx/status_display.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/image.h"
#include "shared/asset_names.h"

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

void DrawHealthGauge(const StatusValues& status, int x, int y) {
  const int w = std::min(status.maxHealth / 2, kMaxFrameWidth);
  kit::SetBlend(kit::kBlendAlpha, kFrameOpacity);
  kit::DrawImage(x - kHalfCell, y, GraphicsRegistry::Image(asset::kGaugeOutRot), true);
  if (w > kHalfCell) {
    kit::DrawImageStretched(x - w, y, x - kHalfCell, y + kGaugeHeight,
                            GraphicsRegistry::Image(asset::kGaugeOutMid), true);
    kit::DrawImage(x - w - kCell, y, GraphicsRegistry::Image(asset::kGaugeOutEnd), true);
  } else if (w + kHalfCell > 0) {
    // A frame too short for its middle: the outer part of the end cap only,
    // as the mana side does.
    kit::DrawImagePart(x - w - kCell, y, 0, 0, w + kHalfCell, kGaugeHeight,
                       GraphicsRegistry::Image(asset::kGaugeOutEnd), true, false);
  }

  const int f = FillWidth(status.health, w, status.maxHealth);
  kit::SetBlend(kit::kBlendAlpha, kFillingOpacity);
  kit::SetBrightness(kHealthTint.red, kHealthTint.green, kHealthTint.blue);
  if (f > kHalfCell) {
    kit::DrawImageStretched(x - f, y, x - kHalfCell, y + kGaugeHeight,
                            GraphicsRegistry::Image(asset::kGaugeValMid), true);
    kit::DrawImage(x - f - kCell, y, GraphicsRegistry::Image(asset::kGaugeValEnd), true);
  } else if (f >= 1) {
    kit::DrawImagePart(x - f - kHalfCell, y, kHalfCell, 0, f, kGaugeHeight,
                       GraphicsRegistry::Image(asset::kGaugeValEnd), true, false);
  }

  kit::SetBlend(kit::kBlendAlpha, kTextOpacity);
  kit::SetBrightness(255, 255, 255);
  const std::string text =
      "Health : " + IntToText(status.health) + " / " + IntToText(status.maxHealth);
  DrawAlignedText(x - kTextInset, y - kTextRaise, kit::MakeColour(255, 255, 255),
                  FontTable::Font(0), 1, 1.0, 1.0, text);
}

void DrawManaGauge(const StatusValues& status, int x, int y) {
  const int w = std::min(status.maxMana / 2, kMaxFrameWidth);
  kit::SetBlend(kit::kBlendAlpha, kFrameOpacity);
  kit::SetBrightness(255, 255, 255);
  kit::DrawImageMirrored(x - kHalfCell, y, GraphicsRegistry::Image(asset::kGaugeOutRot), true);
  if (w > kHalfCell) {
    kit::DrawImageStretched(x + kHalfCell, y, x + w, y + kGaugeHeight,
                            GraphicsRegistry::Image(asset::kGaugeOutMid), true);
    kit::DrawImageMirrored(x + w, y, GraphicsRegistry::Image(asset::kGaugeOutEnd), true);
  } else {
    kit::DrawImagePart(x + kHalfCell, y, 0, 0, w + kHalfCell, kGaugeHeight,
                       GraphicsRegistry::Image(asset::kGaugeOutEnd), true, true);
  }

  const int m = FillWidth(status.mana, w, status.maxMana);
  kit::SetBlend(kit::kBlendAlpha, kFillingOpacity);
  kit::SetBrightness(kManaTint.red, kManaTint.green, kManaTint.blue);
  if (m > kHalfCell) {
    kit::DrawImageStretched(x + kHalfCell, y, x + m, y + kGaugeHeight,
                            GraphicsRegistry::Image(asset::kGaugeValMid), true);
    kit::DrawImageMirrored(x + m, y, GraphicsRegistry::Image(asset::kGaugeValEnd), true);
  } else if (m >= 1) {
    kit::DrawImagePart(x + kHalfCell, y, kHalfCell, 0, m, kGaugeHeight,
                       GraphicsRegistry::Image(asset::kGaugeValEnd), true, true);
  }

  kit::SetBlend(kit::kBlendAlpha, kTextOpacity);
  kit::SetBrightness(255, 255, 255);
  DrawAlignedText(x + kTextInset, y - kTextRaise, kit::MakeColour(255, 255, 255),
                  FontTable::Font(0), -1, 1.0, 1.0, IntToText(status.mana) + " : Mana");
}

}  // namespace

void DrawStatusDisplay(const StatusValues& status, int x, int y) {
  kit::SelectDrawTarget(UpperLayer);
  DrawShotLabel(status);
  DrawHealthGauge(status, x, y);
  if (status.maxMana > 0) DrawManaGauge(status, x, y);
  kit::SetBlend(kit::kBlendNone, 0);
  kit::SetBrightness(255, 255, 255);
  kit::SelectDrawTarget(0);
}
