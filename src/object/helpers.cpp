#include "object/helpers.h"

#include <cmath>

Vector2 Normalize(Vector2 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0) return v;
  return {v.x / length, v.y / length};
}
