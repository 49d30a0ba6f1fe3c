#include "gfx/status_display.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/image.h"

namespace {

constexpr int kGaugeHeight = 32;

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
    ShotLabelTimer = 60;
    LastShownShotType = status.shotType;
  }
  kit::SetBlend(kit::kBlendAlpha, 90 + 4 * ShotLabelTimer);
  DrawAlignedText(GameState.screenWidth / 2, 40, kit::MakeColour(255, 255, 255),
                  FontTable::Font(0), 0, 1.0, 1.0, ShotLabel(status.shotType));
}

void DrawHealthGauge(const StatusValues& status, int x, int y) {
  const int w = std::min(status.maxHealth / 2, 250);
  kit::SetBlend(kit::kBlendAlpha, 190);
  kit::DrawImage(x - 16, y, GraphicsRegistry::Image("gauge_out_rot"), true);
  if (w > 16) {
    kit::DrawImageStretched(x - w, y, x - 16, y + kGaugeHeight,
                            GraphicsRegistry::Image("gauge_out_mid"), true);
    kit::DrawImage(x - w - 32, y, GraphicsRegistry::Image("gauge_out_end"), true);
  } else if (w + 16 > 0) {
    // A frame too short for its middle: the outer part of the end cap only,
    // as the mana side does.
    kit::DrawImagePart(x - w - 32, y, 0, 0, w + 16, kGaugeHeight,
                       GraphicsRegistry::Image("gauge_out_end"), true, false);
  }

  const int f = FillWidth(status.health, w, status.maxHealth);
  kit::SetBlend(kit::kBlendAlpha, 220);
  kit::SetBrightness(220, 60, 60);
  if (f > 16) {
    kit::DrawImageStretched(x - f, y, x - 16, y + kGaugeHeight,
                            GraphicsRegistry::Image("gauge_val_mid"), true);
    kit::DrawImage(x - f - 32, y, GraphicsRegistry::Image("gauge_val_end"), true);
  } else if (f >= 1) {
    kit::DrawImagePart(x - f - 16, y, 16, 0, f, kGaugeHeight,
                       GraphicsRegistry::Image("gauge_val_end"), true, false);
  }

  kit::SetBlend(kit::kBlendAlpha, 200);
  kit::SetBrightness(255, 255, 255);
  const std::string text =
      "Health : " + IntToText(status.health) + " / " + IntToText(status.maxHealth);
  DrawAlignedText(x - 16, y - 8, kit::MakeColour(255, 255, 255), FontTable::Font(0), 1, 1.0, 1.0,
                  text);
}

void DrawManaGauge(const StatusValues& status, int x, int y) {
  const int w = std::min(status.maxMana / 2, 250);
  kit::SetBlend(kit::kBlendAlpha, 190);
  kit::SetBrightness(255, 255, 255);
  kit::DrawImageMirrored(x - 16, y, GraphicsRegistry::Image("gauge_out_rot"), true);
  if (w > 16) {
    kit::DrawImageStretched(x + 16, y, x + w, y + kGaugeHeight,
                            GraphicsRegistry::Image("gauge_out_mid"), true);
    kit::DrawImageMirrored(x + w, y, GraphicsRegistry::Image("gauge_out_end"), true);
  } else {
    kit::DrawImagePart(x + 16, y, 0, 0, w + 16, kGaugeHeight,
                       GraphicsRegistry::Image("gauge_out_end"), true, true);
  }

  const int m = FillWidth(status.mana, w, status.maxMana);
  kit::SetBlend(kit::kBlendAlpha, 220);
  kit::SetBrightness(70, 90, 250);
  if (m > 16) {
    kit::DrawImageStretched(x + 16, y, x + m, y + kGaugeHeight,
                            GraphicsRegistry::Image("gauge_val_mid"), true);
    kit::DrawImageMirrored(x + m, y, GraphicsRegistry::Image("gauge_val_end"), true);
  } else if (m >= 1) {
    kit::DrawImagePart(x + 16, y, 16, 0, m, kGaugeHeight,
                       GraphicsRegistry::Image("gauge_val_end"), true, true);
  }

  kit::SetBlend(kit::kBlendAlpha, 200);
  kit::SetBrightness(255, 255, 255);
  DrawAlignedText(x + 16, y - 8, kit::MakeColour(255, 255, 255), FontTable::Font(0), -1, 1.0, 1.0,
                  IntToText(status.mana) + " : Mana");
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
