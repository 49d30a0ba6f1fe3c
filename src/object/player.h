/*
 * Keeps the shot choice, firing ages and last seen level between updates, for CFaify to act on.
 */
#pragma once
// The player character and the dragon the game creates.
#include <cstdint>
#include <vector>

#include "object/char.h"

enum class ShotType : std::int32_t { Shot = 0, Breath = 1, Beam = 2 };

class CPlayer : public CChar {
 public:
  CPlayer();
  void ReceiveItem(ItemType itemType) override;

  ShotType shotType = ShotType::Shot;
  std::int32_t shotTypeCount = 3;
  // Indexed by the ShotType value, so it needs an entry for each type.
  std::vector<std::int32_t> lastShotAge = std::vector<std::int32_t>(3, 0);
  std::int32_t knownLevel = 0;
};

class CFaify : public CPlayer {
 public:
  CFaify();
  void Update() override;
  void Draw() override;

  void Steer();
  void Shoot();
};
