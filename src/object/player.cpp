/*
 * Turns held controls into the dragon's flight and shots, and restores the player's health and
 * mana from items. An update steers first, then fires, then changes the shot type, and moves last,
 * so shots carry the new velocity but start from the old position. Fire hands them to ObjectList,
 * which queues them until its next UpdateAll.
 */
#include "object/player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "gfx/graphics_registry.h"
#include "gfx/status_display.h"
#include "kit/render/image.h"
#include "kit/platform/numbers.h"
#include "object/controls.h"
#include "object/item.h"
#include "object/object_list.h"
#include "object/projectile.h"
#include "shared/asset_names.h"

namespace {

constexpr std::int32_t kShotRefire = 8;

bool Held(Control control) { return HeldFrames(control) != 0; }

std::size_t ShotIndex(ShotType type) { return static_cast<std::size_t>(type); }

struct Volley {
  std::int32_t power;
  double knockback;
  std::int32_t lifetime;
  double size;
  const char* image;
  ProjectileMotion motion;
};

constexpr Volley kShotVolley{9, 0.45, 80, 10.0, asset::kShotBullet,
                               ProjectileMotion::Straight};
constexpr Volley kBreathVolley{7, 0.15, 40, 8.0, asset::kBreathBullet,
                                ProjectileMotion::Slowing};
constexpr Volley kPowerBreathVolley{5, 0.12, 40, 8.0, asset::kBreathBullet,
                                     ProjectileMotion::Slowing};
constexpr Volley kBeamVolley{3, 0.01, 30, 18.0, asset::kBeamBullet, ProjectileMotion::Beam};
constexpr Volley kPowerBeamVolley{1, 0.01, 30, 18.0, asset::kBeamBullet,
                                   ProjectileMotion::Beam};

void Fire(const CObject& shooter, const Volley& volley, double x, double y, double vx, double vy) {
  auto shot = std::make_unique<CProjectile>(shooter, x, y);
  shot->vx = vx;
  shot->vy = vy;
  shot->power = volley.power;
  shot->knockback = volley.knockback;
  shot->lifetime = volley.lifetime;
  shot->width = shot->height = volley.size;
  shot->image = GraphicsRegistry::Image(volley.image);
  shot->motion = volley.motion;
  ObjectList::Add(std::move(shot));
}

// A breath puff: the spread is the product of two random numbers, so most
// puffs fly near the middle; positive angles point down the screen.
void FirePuff(const CObject& dragon, const Volley& volley, double spreadDegrees, double baseSpeed) {
  // Separate locals fix the order of the random draws, which C++ would leave open for operands of
  // one expression.
  const double u = kit::RandomUnit();
  const double r1 = kit::RandomRange(-1, 1);
  const double r2 = kit::RandomRange(0, 1);
  const double a = r1 * spreadDegrees * r2 * std::numbers::pi / 180.0;
  const double speed = baseSpeed + 4 * u;
  Fire(dragon, volley, dragon.x + 18, dragon.y, kit::Cos(a) * speed + dragon.vx,
       kit::Sin(a) * speed + dragon.vy);
}

}  // namespace

CPlayer::CPlayer() {
  side = Side::Player;
  x = GameState.PlayerStart.x;
  y = GameState.PlayerStart.y;
  width = height = 4.0;
  ResetHealth(100);
  ResetMana(100);
  knownLevel = GameState.level;
}

void CPlayer::ReceiveItem(ItemType itemType) {
  // One percent of the maximum, rounded up, so every item restores at least a point.
  const auto restore = [](std::int32_t value, std::int32_t maximum) {
    // Summed in double, so a value near the int32 limit cannot overflow before the clamp. With a
    // maximum of 250 an item gives 3, and 248 stops at 250.
    const double raised = static_cast<double>(value) + std::ceil(maximum * 0.01);
    return std::min(kit::ClampToInt32(raised), maximum);
  };
  if (itemType == ItemType::Health) {
    health = restore(health, maxHealth);
  } else if (itemType == ItemType::Mana) {
    mana = restore(mana, maxMana);
  }
}

CFaify::CFaify() = default;

void CFaify::Update() {
  if (GameState.level != knownLevel) {
    ResetHealth(100);
    ResetMana(100);
    knownLevel = GameState.level;
  }
  Steer();
  if (Held(Control::Shot)) Shoot();
  // True at counts 1, 13, 25 and so on, so holding the control steps again every 12 frames.
  if (HeldFrames(Control::Change) % 12 == 1) {
    shotType = static_cast<ShotType>((static_cast<std::int32_t>(shotType) + 1) % shotTypeCount);
  }

  x += vx;
  y += vy;
  const double w = GameState.screenWidth;
  const double h = GameState.screenHeight;
  // The velocity is turned only if it still points outward. From x 2 with vx -6, x becomes -4, is
  // set to 0, and vx becomes 6.
  if (x < 0) {
    x = 0;
    if (vx < 0) vx = -vx;
  }
  if (y < 0) {
    y = 0;
    if (vy < 0) vy = -vy;
  }
  if (x > w) {
    x = w;
    if (vx > 0) vx = -vx;
  }
  if (y > h) {
    y = h;
    if (vy > 0) vy = -vy;
  }
}

void CFaify::Steer() {
  double dx = 0.0;
  double dy = 0.0;
  if (Held(Control::Left)) dx -= 1;
  if (Held(Control::Right)) dx += 1;
  if (Held(Control::Up)) dy -= 1;
  if (Held(Control::Down)) dy += 1;
  // Opposite controls cancel to zero, which must not be divided; a diagonal shrinks to about 0.71
  // on each axis, so it is no faster than a straight course.
  if (dx != 0.0 || dy != 0.0) {
    const double length = std::sqrt(dx * dx + dy * dy);
    dx /= length;
    dy /= length;
  }
  // With speed 15, rest becomes 1 after one update and about 1.93 after two; with nothing held the
  // velocity fades by a fifteenth.
  vx += (dx * speed - vx) / 15;
  vy += (dy * speed - vy) / 15;
}

void CFaify::Shoot() {
  const bool power = Held(Control::Power);
  switch (shotType) {
    case ShotType::Shot: {
      // Leaves before any mana is spent. The stored age starts at 0, so the first Shot waits until
      // age 8.
      if (age - lastShotAge[ShotIndex(ShotType::Shot)] < kShotRefire) return;
      // Power is tested first, so mana is asked for only while it is held. Paid, it gives nine
      // shots, otherwise three, in a wedge: w 4 starts at x - 64, y + 48.
      const int n = (power && SpendMana(2.0) > 0) ? 4 : 1;
      for (int w = -n; w <= n; ++w)
        Fire(*this, kShotVolley, x + 40 - 26 * std::abs(w), y + 12 * w, vx + 10, vy);
      break;
    }
    case ShotType::Breath: {
      if (power && SpendMana(0.2) > 0) {
        for (int i = 0; i < 2; ++i) FirePuff(*this, kPowerBreathVolley, 42, 34);
      } else {
        FirePuff(*this, kBreathVolley, 30, 20);
      }
      break;
    }
    case ShotType::Beam: {
      if (power && SpendMana(0.32) > 0) {
        for (int w = -1; w <= 1; ++w)
          Fire(*this, kPowerBeamVolley, x + 18 - 10 * std::abs(w), y + 18 * w, 0.2 * vx + 32,
               0.2 * vy);
      } else {
        Fire(*this, kBeamVolley, x + 18, y, 0.2 * vx + 30, 0.2 * vy);
      }
      break;
    }
    default:
      return;
  }
  // The default case returns earlier, so an unknown type never indexes the vector.
  lastShotAge[ShotIndex(shotType)] = age;
}

void CFaify::Draw() {
  // Each picture lasts 8 updates; the second also serves the way back, so the beat repeats every
  // 32.
  static const char* const kWingBeat[4] = {asset::kDragonFly1, asset::kDragonFly2,
                                           asset::kDragonFly3, asset::kDragonFly2};
  const int image = GraphicsRegistry::Image(kWingBeat[(age / 8) % 4]);
  kit::DrawImageRotatedAbout(static_cast<float>(x - ViewOrigin.x),
                             static_cast<float>(y - ViewOrigin.y), 32.0f, 16.0f, 1.0, 0.0, image,
                             true, false);
  const StatusValues status{health, maxHealth, mana, maxMana, static_cast<std::int32_t>(shotType)};
  DrawStatusDisplay(status, GameState.screenWidth / 2, GameState.screenHeight - 48);
}
