#pragma once
// Every bullet in the game: the dragon's shots, puffs and beams, and the
// red shots of enemies and the boss.
#include <cstdint>

#include "object/object.h"

enum class ProjectileMotion : std::int32_t { Straight = 0, Slowing = 2, Beam = 3 };

class CProjectile : public CObject {
 public:
  // The shooter lends its side and colour; the projectile keeps no reference to
  // it, so it may outlive the shooter.
  CProjectile(const CObject& shooter, double x, double y);
  void Update() override;
  void Draw() override;
  void OnCollide(CObject& other) override;

  std::int32_t power = 5;
  double knockback = 0.2;
  std::int32_t lifetime = 60;
  std::int32_t color = 0;
  std::int32_t image = 0;
  ProjectileMotion motion = ProjectileMotion::Straight;
};
