#pragma once
// Seeded random play for long simulated runs: a direction held for a while,
// the shot held most of the time, power volleys and shot-type changes now and
// then. Half of the moves head for the middle row, where the boss keeps its
// post, so random play kills a boss now and then. It never presses Escape,
// so a run lasts as long as it is asked to.
#include <cstdint>
#include <random>

#include "sim/input_script.h"

class RandomInput {
 public:
  explicit RandomInput(std::uint32_t seed) : random(seed) {}
  // The keys held in the next frame, for a dragon at height playerY.
  FrameInput Next(double playerY);

 private:
  std::mt19937 random;
  int framesLeft = 0;
  int direction = 8;  // 0..7 clockwise from up, 8 for none
  bool firing = false;
  bool power = false;
};
