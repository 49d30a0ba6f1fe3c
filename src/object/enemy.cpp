#include "object/enemy.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "object/object_list.h"
#include "object/player.h"
#include "object/projectile.h"

namespace {
constexpr std::int32_t kHealthBase = 30;
constexpr double kLeaveX = -100.0;

// How each pattern steers: toward its aim point at up to topSpeed, closing
// 1/k of the gap to that velocity per frame.
struct Steering {
  double topSpeed;
  double k;
};
constexpr Steering kHoming{4.0, 30.0};  // pattern 1: at the target
constexpr Steering kDrift{4.0, 30.0};   // pattern 2: at a far point on the middle line
constexpr Steering kAhead{3.0, 10.0};   // patterns 3 and 4: straight on to the left
constexpr double kDriftAimX = -320.0;
constexpr double kAheadDistance = 9.0;

// When and what each pattern fires: from age `from` on, at the ages whose
// remainder by `period` is listed, shots of this speed, power and size.
struct Firing {
  std::int32_t from;
  std::int32_t period;
  std::array<std::int32_t, 3> at;  // -1: no further firing age
  double speed;
  EnemyShot shot;

  bool FiresAt(std::int32_t age) const {
    return age >= from && std::find(at.begin(), at.end(), age % period) != at.end();
  }
};
constexpr Firing kStraight{60, 90, {60, -1, -1}, 5.0, {14, 0.45, 180, 10.0}};  // pattern 1
constexpr Firing kSpread{60, 70, {60, -1, -1}, 6.0, {9, 0.35, 180, 8.0}};      // pattern 2
constexpr Firing kBurst{30, 100, {30, 36, 42}, 4.0, {7, 0.2, 180, 8.0}};       // pattern 3
constexpr Firing kHeavy{40, 90, {40, -1, -1}, 2.5, {18, 0.8, 300, 16.0}};      // pattern 4
}  // namespace

CEnemy::CEnemy(double x, double y) : CChar(x, y), target(GameState.player) {
  side = Side::Enemy;
  width = 32.0;
  height = 32.0;
  ResetHealth(kHealthBase);
  ResetMana(kHealthBase);
  pattern = 1 + kit::RandomInt(3);
}

double CEnemy::TargetX() const {
  double aimX = x, aimY = y;
  target.Where(aimX, aimY);
  return aimX;
}

double CEnemy::TargetY() const {
  double aimX = x, aimY = y;
  target.Where(aimX, aimY);
  return aimY;
}

void CEnemy::Steer(double aimX, double aimY, double topSpeed, double k) {
  const Vector2 v = SteerToward({x, y}, {vx, vy}, {aimX, aimY}, topSpeed, k);
  vx = v.x;
  vy = v.y;
}

void CEnemy::Fire(double shotVx, double shotVy, const EnemyShot& kind) {
  auto shot = std::make_unique<CProjectile>(*this, x, y);
  shot->power = kind.power;
  shot->knockback = kind.knockback;
  shot->lifetime = kind.lifetime;
  shot->width = kind.size;
  shot->height = kind.size;
  shot->motion = kind.motion;
  shot->vx = shotVx;
  shot->vy = shotVy;
  ObjectList::Add(std::move(shot));
}

void CEnemy::Update() {
  double aimX = x - kAheadDistance;  // patterns 3 and 4: always (-3, 0) wanted
  double aimY = y;
  Steering steering = kAhead;
  if (pattern == 1) {
    aimX = TargetX();
    aimY = TargetY();
    steering = kHoming;
  } else if (pattern == 2) {
    aimX = kDriftAimX;
    aimY = GameState.screenHeight / 2;
    steering = kDrift;
  }
  Steer(aimX, aimY, steering.topSpeed, steering.k);

  Attack();

  y += vy;
  x += vx;

  // Gone past the left edge: no items, no sound.
  if (x < kLeaveX) Banish();
}

void CEnemy::Attack() {
  switch (pattern) {
    case 1:
      if (kStraight.FiresAt(age)) Fire(vx - kStraight.speed, vy, kStraight.shot);
      break;
    case 2:
      if (kSpread.FiresAt(age)) {
        for (int s = -1; s <= 1; ++s) {
          const double slope = s / 2.0;
          const double length = std::sqrt(1.0 + slope * slope);
          Fire(-1.0 / length * kSpread.speed + vx, slope / length * kSpread.speed + vy,
               kSpread.shot);
        }
      }
      break;
    case 3:
    case 4: {  // at the target: a burst of three light shots, or one heavy
      const Firing& aimed = pattern == 3 ? kBurst : kHeavy;
      if (aimed.FiresAt(age)) {
        const Vector2 aim = Normalize({TargetX() - x, TargetY() - y});
        Fire(aim.x * aimed.speed, aim.y * aimed.speed, aimed.shot);
      }
      break;
    }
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
