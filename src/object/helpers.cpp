/*
 * Works out headings and eased velocities from plain positions, keeping no state between calls.
 */
#include "object/helpers.h"

#include <algorithm>
#include <cmath>

Vector2 Normalize(Vector2 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0) return v;
  return {v.x / length, v.y / length};
}

Vector2 SteerToward(Vector2 position, Vector2 velocity, Vector2 aim, double topSpeed, double k) {
  const double dx = aim.x - position.x;
  const double dy = aim.y - position.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const Vector2 direction = Normalize({dx, dy});
  // Within topSpeed of the aim, the wanted speed is the distance itself: 5 away gives 5, not 20.
  const double speed = std::min(topSpeed, distance);
  return {velocity.x + (direction.x * speed - velocity.x) / k,
          velocity.y + (direction.y * speed - velocity.y) / k};
}
