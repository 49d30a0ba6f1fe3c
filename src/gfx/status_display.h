#pragma once
// Health and mana gauges and the fading shot-type label.

class CPlayer;

inline int ShotLabelTimer = 0;
inline int LastShownShotType = -1;
inline void ResetStatusDisplay() {
  ShotLabelTimer = 0;
  LastShownShotType = -1;
}

void DrawStatusDisplay(const CPlayer& player, int x, int y);
