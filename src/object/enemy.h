#pragma once
// The ordinary opponent: enters from the right, steers and fires by one of
// four patterns drawn at birth, and rams the player.
#include <cstdint>

#include "object/char.h"
#include "object/helpers.h"
#include "object/projectile.h"

class CFaify;

// What a shot of an enemy or the boss is like, apart from its velocity.
struct EnemyShot {
  std::int32_t power;
  double knockback;
  std::int32_t lifetime;
  double size;
  ProjectileMotion motion = ProjectileMotion::Straight;
};

class CEnemy : public CChar {
 public:
  CEnemy(double x, double y);

  void Update() override;
  void Draw() override;
  void OnCollide(CObject& other) override;

  void Attack();

  std::int32_t pattern = 1;  // 1..4; the boss keeps its phase here
  // The dragon it aims at; once the dragon is gone, where it fell.
  Handle<CFaify> target;

 protected:
  // Where the target is, or where it fell; without one, the enemy's own
  // position, so it neither steers toward nor aims at anything.
  double TargetX() const;
  double TargetY() const;
  // One frame of steering toward the aim point (see SteerToward in helpers.h).
  void Steer(double aimX, double aimY, double topSpeed, double k);
  // One red shot from this enemy's position, handed to the object list.
  void Fire(double shotVx, double shotVy, const EnemyShot& shot);
};
