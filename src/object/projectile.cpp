/*
 * Flies a shot until it hits, outlives its lifetime or strays too far. These ends all go through
 * Banish, which acts only the first time, so one update may call it twice. Side decides the
 * default colour, the draw layer and what can be hit.
 */
#include "object/projectile.h"

#include "shared/game_state.h"
#include "gfx/draw.h"
#include "kit/render/image.h"

CProjectile::CProjectile(const CObject& shooter, double x, double y) : CObject(x, y) {
  kind = ObjectKind::Projectile;
  side = shooter.side;
  width = 8.0;
  height = 8.0;
  color = side == Side::Enemy ? kit::MakeColour(255, 55, 55) : kit::MakeColour(255, 255, 255);
}

void CProjectile::Update() {
  if (motion == ProjectileMotion::Slowing) {
    vx *= 0.95;
    vy *= 0.95;
  }
  x += vx;
  y += vy;
  // The age rises after Update, so a lifetime of 80 ends on the 82nd update.
  if (age > lifetime) Banish();

  // A shot may stray up to 100 pixels off screen (both axes summed) and come back.
  const double sx = x - ViewOrigin.x;
  const double sy = y - ViewOrigin.y;
  const double w = GameState.screenWidth;
  const double h = GameState.screenHeight;
  double overshoot = 0.0;
  if (sx < 0) {
    overshoot = -sx;
  } else if (sx >= w) {
    overshoot = sx - w;
  }
  if (sy < 0) {
    overshoot += -sy;
  } else if (sy >= h) {
    overshoot += sy - h;
  }
  // A shot 60 past the left edge and 40 above the top makes 100 and goes.
  if (overshoot >= 100) Banish();
}

void CProjectile::Draw() {
  // Enemy shots go to their own layer, composed above everything else later.
  if (side == Side::Enemy) kit::SelectDrawTarget(LowerLayer);
  if (image == 0) {
    DrawCircleInWorld(x, y, width * 0.5, color);
  } else {
    kit::DrawImageRotated(static_cast<float>(x - ViewOrigin.x), static_cast<float>(y - ViewOrigin.y),
                          1.0, 0.0, image, true, false);
  }
  kit::SelectDrawTarget(0);
}

void CProjectile::OnCollide(CObject& other) {
  if (other.kind == ObjectKind::Item || other.kind == ObjectKind::Projectile) return;
  if (other.side == side) return;
  // Knockback scales with velocity, so a slowed puff pushes less.
  other.Damage(static_cast<double>(power), vx * knockback, vy * knockback);
  Banish();
}
