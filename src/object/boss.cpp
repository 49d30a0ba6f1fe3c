#include "object/boss.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "kit/platform/clock.h"
#include "kit/render/image.h"
#include "kit/platform/numbers.h"
#include "object/helpers.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/projectile.h"
#include "shared/asset_names.h"

namespace {
constexpr std::int32_t kHealthBase = 4000;
constexpr double kPostX = 680.0;  // fixed, whatever the screen size
constexpr double kPostY = 300.0;

// The phases by health left (at level 0; both scale with the level), and the
// item shower that opens phases 2 and 3: count items, Health from healthFrom down.
constexpr double kPhase2Below = 3200.0;
constexpr double kPhase3Below = 2000.0;
struct Shower {
  int count;
  int healthFrom;
};
constexpr Shower kPhase2Shower{60, 30};
constexpr Shower kPhase3Shower{80, 40};

// How the boss steers: phases 1 and 2 hold the post, phase 3 closes in on the
// target; each closes 1/k of the gap to the wanted velocity per frame.
struct Steering {
  double topSpeed;
  double k;
};
constexpr Steering kHoldPost{12.0, 2.0};
constexpr Steering kCloseIn{2.0, 4.0};

// Phase 1: a spray of two shots a frame, from age 60 while age % 180 >= 70,
// spread up to 42 degrees either way, at 36 to 40 pixels per frame.
constexpr std::int32_t kSprayFrom = 60;
constexpr std::int32_t kSprayPeriod = 180;
constexpr std::int32_t kSprayStart = 70;
constexpr int kSprayShots = 2;
constexpr double kSprayDegrees = 42.0;
constexpr double kSpraySpeed = 36.0;
constexpr double kSpraySpeedRange = 4.0;
constexpr EnemyShot kSprayShot{1, 0.05, 40, 10.0, ProjectileMotion::Slowing};
// Phase 2: from age 60, every other frame, a fan of five 30 degrees apart that
// turns 16 degrees per volley, at 16 pixels per frame plus half the boss's speed.
constexpr std::int32_t kFanFrom = 60;
constexpr std::int32_t kFanEvery = 2;
constexpr double kFanTurn = 8.0;  // degrees per frame of age
constexpr double kFanGap = 30.0;
constexpr double kFanSpeed = 16.0;
constexpr double kFanCarry = 0.5;
constexpr EnemyShot kFanShot{4, 0.3, 40, 16.0};
// Phase 3: from age 30, bursts at ages 30, 36 and 42 of every 60, each five
// aimed shots 12 degrees apart at 10 pixels per frame.
constexpr std::int32_t kBurstFrom = 30;
constexpr std::int32_t kBurstPeriod = 60;
constexpr std::int32_t kBurstAt[] = {30, 36, 42};
constexpr int kBurstHalfFan = 24;  // degrees
constexpr int kBurstGap = 12;
constexpr double kBurstSpeed = 10.0;
constexpr EnemyShot kBurstShot{4, 0.9, 180, 12.0};

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Vector2 Rotate(Vector2 u, double degrees) {
  const double c = kit::Cos(Radians(degrees));
  const double s = kit::Sin(Radians(degrees));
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
    Steer(TargetX(), TargetY(), kCloseIn.topSpeed, kCloseIn.k);
  } else {
    Steer(kPostX, kPostY, kHoldPost.topSpeed, kHoldPost.k);
  }

  // Each shower comes once: the phase never goes back while health only falls.
  const double f = HealthLevelFactor(GameState.level);
  if (health > kPhase2Below * f) {
    pattern = 1;
  } else if (health > kPhase3Below * f) {
    if (pattern == 1) ReleaseItems(kPhase2Shower.count, kPhase2Shower.healthFrom);
    pattern = 2;
  } else if (health > 0) {
    if (pattern == 1 || pattern == 2) {
      ReleaseItems(kPhase3Shower.count, kPhase3Shower.healthFrom);
    }
    pattern = 3;
  }

  Attack();

  x += vx;
  y += vy;
}

void CBoss::ReleaseItems(int count, int healthFrom) {
  for (int c = count; c >= 1; --c) {
    const ItemType type = c >= healthFrom ? ItemType::Health : ItemType::Mana;
    ObjectList::Add(std::make_unique<CItem>(type, x, y));
  }
}

void CBoss::Attack() {
  switch (pattern) {
    case 1:
      // A dense, short-range spray aimed at the player, most shots near the middle.
      if (age >= kSprayFrom && age % kSprayPeriod >= kSprayStart) {
        for (int i = 0; i < kSprayShots; ++i) {
          const double s = kit::RandomRange(-1.0, 1.0);
          const double t = kit::RandomRange(0.0, 1.0);
          const double a = s * kSprayDegrees * t;
          const Vector2 u = Rotate(Normalize({TargetX() - x, TargetY() - y}), a);
          const int r = kit::RandomInt(kit::kRandomSteps);
          const double speed =
              kSpraySpeed + kSpraySpeedRange * r / static_cast<double>(kit::kRandomSteps);
          Fire(u.x * speed + vx, u.y * speed + vy, kSprayShot);
        }
      }
      break;
    case 2:
      // A fan of five that turns 16 degrees per volley.
      if (age >= kFanFrom && age % kFanEvery == 0) {
        for (int k = -2; k <= 2; ++k) {
          const double theta = Radians(kFanTurn * age + kFanGap * k);
          Fire(-kit::Cos(theta) * kFanSpeed + kFanCarry * vx,
               -kit::Sin(theta) * kFanSpeed + kFanCarry * vy, kFanShot);
        }
      }
      break;
    case 3:
      if (age >= kBurstFrom && std::find(std::begin(kBurstAt), std::end(kBurstAt),
                                         age % kBurstPeriod) != std::end(kBurstAt)) {
        for (int d = -kBurstHalfFan; d <= kBurstHalfFan; d += kBurstGap) {
          const Vector2 u = Rotate(Normalize({TargetX() - x, TargetY() - y}), d);
          Fire(u.x * kBurstSpeed + vx, u.y * kBurstSpeed + vy, kBurstShot);
        }
      }
      break;
    default:
      break;
  }
}

void CBoss::Draw() {
  kit::DrawImageRotated(static_cast<float>(x - ViewOrigin.x), static_cast<float>(y - ViewOrigin.y),
                        1.0, 0.0, GraphicsRegistry::Image(asset::kBossImage), true, false);
}

void CBoss::OnBanish() {
  // Defeat: the stage starts over one level tougher; the largest level stays
  // the largest instead of wrapping to the weakest.
  if (GameState.level < INT_MAX) GameState.level += 1;
  GameState.stageTimer = 0;
}
