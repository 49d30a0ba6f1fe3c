#include "object/enemy.h"

#include <algorithm>
#include <cmath>

#include "app/game_state.h"
#include "gfx/draw.h"
#include "kit/clock.h"
#include "kit/image.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"

namespace {
constexpr std::int32_t kHealthBase = 30;
constexpr double kLeaveX = -100.0;
}  // namespace

CEnemy::CEnemy(double x, double y) : CChar(x, y), target(GameState.player) {
  side = Side::Enemy;
  width = 32.0;
  height = 32.0;
  ResetHealth(kHealthBase);
  ResetMana(kHealthBase);
  pattern = 1 + kit::RandomInt(3);
}

double CEnemy::TargetX() const { return target ? target->x : x; }
double CEnemy::TargetY() const { return target ? target->y : y; }

Vector2 CEnemy::DesiredVelocity(double aimX, double aimY, double topSpeed) const {
  const double dx = aimX - x;
  const double dy = aimY - y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const Vector2 direction = Normalize({dx, dy});
  const double speed = std::min(topSpeed, distance);
  return {direction.x * speed, direction.y * speed};
}

void CEnemy::Fire(double shotVx, double shotVy, std::int32_t power, double knockback,
                  std::int32_t lifetime, double size, ProjectileMotion motion) {
  auto shot = std::make_shared<CProjectile>(*this, x, y);
  shot->power = power;
  shot->knockback = knockback;
  shot->lifetime = lifetime;
  shot->width = size;
  shot->height = size;
  shot->motion = motion;
  shot->vx = shotVx;
  shot->vy = shotVy;
  ObjectList::Add(std::move(shot));
}

void CEnemy::Update() {
  double aimX = x - 9.0;  // patterns 3 and 4: always (-3, 0) wanted
  double aimY = y;
  double topSpeed = 3.0;
  double k = 10.0;
  if (pattern == 1) {
    aimX = TargetX();
    aimY = TargetY();
    topSpeed = 4.0;
    k = 30.0;
  } else if (pattern == 2) {
    aimX = -320.0;
    aimY = GameState.screenHeight / 2;
    topSpeed = 4.0;
    k = 30.0;
  }
  const Vector2 desired = DesiredVelocity(aimX, aimY, topSpeed);
  vx += (desired.x - vx) / k;
  vy += (desired.y - vy) / k;

  Attack();

  y += vy;
  x += vx;

  // Gone past the left edge: no items, no sound.
  if (x < kLeaveX) Banish();
}

void CEnemy::Attack() {
  switch (pattern) {
    case 1:
      if (age >= 60 && age % 90 == 60) Fire(vx - 5.0, vy, 14, 0.45, 180, 10.0);
      break;
    case 2:
      if (age >= 60 && age % 70 == 60) {
        for (int s = -1; s <= 1; ++s) {
          const double slope = s / 2.0;
          const double length = std::sqrt(1.0 + slope * slope);
          Fire(-1.0 / length * 6.0 + vx, slope / length * 6.0 + vy, 9, 0.35, 180, 8.0);
        }
      }
      break;
    case 3:
      if (age >= 30 && (age % 100 == 30 || age % 100 == 36 || age % 100 == 42)) {
        const Vector2 aim = Normalize({TargetX() - x, TargetY() - y});
        Fire(aim.x * 4.0, aim.y * 4.0, 7, 0.2, 180, 8.0);
      }
      break;
    case 4:
      if (age >= 40 && age % 90 == 40) {
        const Vector2 aim = Normalize({TargetX() - x, TargetY() - y});
        Fire(aim.x * 2.5, aim.y * 2.5, 18, 0.8, 300, 16.0);
      }
      break;
    default:
      break;
  }
}

void CEnemy::Draw() {
  DrawBoxInWorld(x - 16.0, y - 16.0, x + 16.0, y + 16.0, kit::MakeColour(255, 55, 55));
}

void CEnemy::OnCollide(CObject& other) {
  if (other.kind == ObjectKind::Projectile || other.kind == ObjectKind::Item) return;
  if (other.side == side) return;
  // Both speeds are taken before either side is hit: the hits change velocities.
  const double power =
      2.0 * (std::sqrt(other.vx * other.vx + other.vy * other.vy) + std::sqrt(vx * vx + vy * vy));
  const double knockX = 4.0 * vx;
  const double knockY = 4.0 * vy;
  other.Damage(power, knockX, knockY);
  Damage(power, -knockX, -knockY);
}
