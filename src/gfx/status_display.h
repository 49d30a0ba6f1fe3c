#pragma once
// Health and mana gauges and the fading shot-type label.
#include <cstdint>

// What the display shows of the dragon: its points, and its shot type
// (0 "ショット", 1 "ブレス", 2 "ビーム"; any other shows no label).
struct StatusValues {
  std::int32_t health = 0;
  std::int32_t maxHealth = 0;
  std::int32_t mana = 0;
  std::int32_t maxMana = 0;
  std::int32_t shotType = 0;
};

inline int ShotLabelTimer = 0;
inline int LastShownShotType = -1;
inline void ResetStatusDisplay() {
  ShotLabelTimer = 0;
  LastShownShotType = -1;
}

void DrawStatusDisplay(const StatusValues& status, int x, int y);
