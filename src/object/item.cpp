#include "object/item.h"

#include <cmath>
#include <numbers>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "kit/platform/numbers.h"
#include "object/helpers.h"
#include "object/player.h"

namespace {
constexpr double kHomingTopSpeed = 20.0;
constexpr double kHomingK = 20.0;  // closing 1/20 of the gap a frame
constexpr int kOpacity = 80;
}  // namespace

CItem::CItem(ItemType itemType, double x, double y)
    : CObject(x, y), itemType(itemType), target(GameState.player) {
  kind = ObjectKind::Item;
  side = Side::Neutral;
  width = 8.0;
  height = 8.0;
  // Items released together fly apart in all directions before turning home.
  const int r1 = kit::RandomInt(kit::kRandomSteps);
  const int r2 = kit::RandomInt(kit::kRandomSteps);
  const double angle = r1 * 360.0 / 268435456.0;
  const double speed = 10.0 + 6.0 * r2 / static_cast<double>(kit::kRandomSteps);
  const double radians = angle * std::numbers::pi / 180.0;
  vx = speed * kit::Cos(radians);
  vy = speed * kit::Sin(radians);
}

void CItem::Update() {
  // Home in on the dragon, or where it fell; without one, the item just
  // coasts to a stop where it is.
  Vector2 aim{x, y};
  target.Where(aim.x, aim.y);
  const Vector2 v = SteerToward({x, y}, {vx, vy}, aim, kHomingTopSpeed, kHomingK);
  vx = v.x;
  vy = v.y;
  x += vx;
  y += vy;
}

void CItem::Draw() {
  const int colour = itemType == ItemType::Health ? kit::MakeColour(255, 180, 180)
                     : itemType == ItemType::Mana ? kit::MakeColour(180, 180, 255)
                                        : kit::MakeColour(255, 255, 255);
  kit::SetBlend(kit::kBlendAlpha, kOpacity);
  DrawBoxInWorld(x - width / 2, y - height / 2, x + width / 2, y + height / 2, colour);
  kit::SetBlend(kit::kBlendNone, 0);
}

void CItem::OnCollide(CObject& other) {
  if (other.kind != ObjectKind::Character || other.side != Side::Player) return;
  other.ReceiveItem(itemType);
  Banish();
}
