#pragma once
// The vector arithmetic the objects aim and steer with.

struct Vector2 {
  double x = 0.0;
  double y = 0.0;
};

// The vector divided by its length; the zero vector stays zero.
Vector2 Normalize(Vector2 v);

// One frame of steering toward an aim point: the wanted velocity heads
// straight at it at up to topSpeed (slower when nearer, zero on it), and the
// velocity closes 1/k of its gap to that. Gives the new velocity.
Vector2 SteerToward(Vector2 position, Vector2 velocity, Vector2 aim, double topSpeed, double k);
