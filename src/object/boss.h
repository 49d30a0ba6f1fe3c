#pragma once
// The boss that closes each pass through the stage: three phases chosen by its
// remaining health, an item shower at each change, and the next level on defeat.
#include "object/enemy.h"

class CBoss : public CEnemy {
 public:
  CBoss(double x, double y);

  void Update() override;
  void Draw() override;
  void OnBanish() override;

  void Attack();

 private:
  void ReleaseItems(int count, int healthFrom);
};
