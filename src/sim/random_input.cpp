/*
 * Makes up the held keys for one frame at a time. A steering and firing choice is kept until its
 * frames run out; only the shot-type tap is drawn anew on every call.
 */
#include "sim/random_input.h"

#include "kit/platform/input.h"

namespace {

bool Chance(std::mt19937& random, double p) { return std::bernoulli_distribution(p)(random); }

}  // namespace

FrameInput RandomInput::Next(double playerY) {
  if (framesLeft <= 0) {
    constexpr double kMiddle = 300.0;
    // At height 320 this steers up, at 280 down, and from 288 to 312 it holds still.
    if (Chance(random, 0.5)) {
      // Up (0) or down (4) toward the middle row, or hold still on it.
      direction = playerY > kMiddle + 12 ? 0 : playerY < kMiddle - 12 ? 4 : 8;
      framesLeft = std::uniform_int_distribution<int>(3, 15)(random);
    } else {
      direction = std::uniform_int_distribution<int>(0, 8)(random);
      framesLeft = std::uniform_int_distribution<int>(5, 60)(random);
    }
    firing = Chance(random, 0.85);
    // Power needs the shot held, so the second draw is made only while firing.
    power = firing && Chance(random, 0.25);
  }
  // The current frame counts too, so a hold of 3 covers exactly three calls.
  --framesLeft;
  FrameInput input;
  static constexpr int kSteer[8][2] = {{kit::kKeyUp, 0},     {kit::kKeyUp, kit::kKeyRight},
                                       {kit::kKeyRight, 0},  {kit::kKeyDown, kit::kKeyRight},
                                       {kit::kKeyDown, 0},   {kit::kKeyDown, kit::kKeyLeft},
                                       {kit::kKeyLeft, 0},   {kit::kKeyUp, kit::kKeyLeft}};
  if (direction < 8) {
    for (int key : kSteer[direction]) {
      if (key != 0) input.keys.push_back(key);
    }
  }
  if (firing) input.keys.push_back(kit::kKeyZ);
  if (power) input.keys.push_back(kit::kKeyX);
  // A one-frame tap switches the shot type.
  if (Chance(random, 1.0 / 90.0)) input.keys.push_back(kit::kKeyC);
  return input;
}
