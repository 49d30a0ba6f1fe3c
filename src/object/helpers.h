#pragma once
// Small numeric helpers shared by the objects and the sound effects.

struct Vector2 {
  double x = 0.0;
  double y = 0.0;
};

// A uniform double between the bounds (both included); swapped bounds are put in order.
double RandomRange(double lo, double hi);
// The vector divided by its length; the zero vector stays zero.
Vector2 Normalize(Vector2 v);
