#pragma once
// Characters: health, mana, the one damage rule and the level scaling.
#include <cstdint>

#include "object/object.h"

double HealthLevelFactor(int level);  // 1.1 to the level
double DamageLevelFactor(int level);  // 1.12 to the level

class CChar : public CObject {
 public:
  CChar();
  CChar(double x, double y);
  ~CChar() override { traces::NoteVitals(spawn, health, mana); }
  std::int32_t Damage(double power, double knockX, double knockY) override;

  void ResetHealth(std::int32_t base);
  void ResetMana(std::int32_t base);
  double SpendMana(double cost);

  std::int32_t health = 100;
  std::int32_t maxHealth = 100;
  std::int32_t mana = 100;
  std::int32_t maxMana = 100;
  double manaCredit = 0.0;
  double speed = 6.0;
};
