#pragma once
// The vector arithmetic the objects aim and steer with.

struct Vector2 {
  double x = 0.0;
  double y = 0.0;
};

// The vector divided by its length; the zero vector stays zero.
Vector2 Normalize(Vector2 v);
