#include "object/boss.h"

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/clock.h"
#include "kit/image.h"
#include "kit/numbers.h"
#include "object/helpers.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/projectile.h"

namespace {
constexpr std::int32_t kHealthBase = 4000;
constexpr double kPostX = 680.0;  // fixed, whatever the screen size
constexpr double kPostY = 300.0;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Vector2 Rotate(Vector2 u, double degrees) {
  const double c = std::cos(Radians(degrees));
  const double s = std::sin(Radians(degrees));
  return {u.x * c - u.y * s, u.x * s + u.y * c};
}
}  // namespace

CBoss::CBoss(double x, double y) : CEnemy(x, y) {
  pattern = 1;
  ResetHealth(kHealthBase);
  ResetMana(kHealthBase);
  width = 64.0;
  height = 64.0;
}

void CBoss::Update() {
  // Steer by the phase held before this update: hold the post, or close in slowly.
  if (pattern == 3) {
    const Vector2 desired = DesiredVelocity(TargetX(), TargetY(), 2.0);
    vx += (desired.x - vx) * 0.25;
    vy += (desired.y - vy) * 0.25;
  } else {
    const Vector2 desired = DesiredVelocity(kPostX, kPostY, 12.0);
    vx += (desired.x - vx) * 0.5;
    vy += (desired.y - vy) * 0.5;
  }

  // Each shower comes once: the phase never goes back while health only falls.
  const double f = HealthLevelFactor(GameState.level);
  if (health > 3200 * f) {
    pattern = 1;
  } else if (health > 2000 * f) {
    if (pattern == 1) ReleaseItems(60, 30);
    pattern = 2;
  } else if (health > 0) {
    if (pattern == 1 || pattern == 2) ReleaseItems(80, 40);
    pattern = 3;
  }

  Attack();

  x += vx;
  y += vy;
}

void CBoss::ReleaseItems(int count, int healthFrom) {
  for (int c = count; c >= 1; --c) {
    ObjectList::Add(std::make_shared<CItem>(c >= healthFrom ? ItemType::Health : ItemType::Mana, x, y));
  }
}

void CBoss::Attack() {
  switch (pattern) {
    case 1:
      // A dense, short-range spray aimed at the player, most shots near the middle.
      if (age >= 60 && age % 180 >= 70) {
        for (int i = 0; i < 2; ++i) {
          const double s = kit::RandomRange(-1.0, 1.0);
          const double t = kit::RandomRange(0.0, 1.0);
          const double a = s * 42.0 * t;
          const Vector2 u = Rotate(Normalize({TargetX() - x, TargetY() - y}), a);
          const int r = kit::RandomInt(kit::kRandomSteps);
          const double speed = 36.0 + 4.0 * r / static_cast<double>(kit::kRandomSteps);
          Fire(u.x * speed + vx, u.y * speed + vy, 1, 0.05, 40, 10.0, ProjectileMotion::Slowing);
        }
      }
      break;
    case 2:
      // A fan of five that turns 16 degrees per volley.
      if (age >= 60 && age % 2 == 0) {
        for (int k = -2; k <= 2; ++k) {
          const double theta = Radians(8.0 * age + 30.0 * k);
          Fire(-std::cos(theta) * 16.0 + 0.5 * vx, -std::sin(theta) * 16.0 + 0.5 * vy, 4, 0.3,
               40, 16.0);
        }
      }
      break;
    case 3:
      if (age >= 30 && (age % 60 == 30 || age % 60 == 36 || age % 60 == 42)) {
        for (int d = -24; d <= 24; d += 12) {
          const Vector2 u = Rotate(Normalize({TargetX() - x, TargetY() - y}), d);
          Fire(u.x * 10.0 + vx, u.y * 10.0 + vy, 4, 0.9, 180, 12.0);
        }
      }
      break;
    default:
      break;
  }
}

void CBoss::Draw() {
  kit::DrawImageRotated(static_cast<float>(x - ViewOrigin.x), static_cast<float>(y - ViewOrigin.y),
                        1.0, 0.0, GraphicsRegistry::Image("hituzi01"), true, false);
}

void CBoss::OnBanish() {
  // Defeat: the stage starts over one level tougher; the largest level stays
  // the largest instead of wrapping to the weakest.
  if (GameState.level < INT_MAX) GameState.level += 1;
  GameState.stageTimer = 0;
}
