#!/usr/bin/env python3
"""Prints an input script of human-like jittery play for FRAMES frames from
SEED: the stage started, then direction taps of 2 to 20 frames with short
gaps, the shot held most of the time with brief releases, power volleys and
shot changes now and then. For measuring how long a replay's link gets."""
import random
import sys

frames = int(sys.argv[1]) if len(sys.argv) > 1 else 10800
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
print("0-5: z")
f = 10
directions = ["up", "down", "left", "right", "up right", "down left", "up left", "down right"]
while f < frames:
    n = rng.randint(2, 20)
    keys = []
    if rng.random() < 0.8:
        keys.append(rng.choice(directions))
    if rng.random() < 0.85:
        keys.append("z")
        if rng.random() < 0.15:
            keys.append("x")
    if rng.random() < 0.03:
        keys.append("c")
    if keys:
        print(f"{f}-{min(f + n, frames) - 1}: {' '.join(keys)}")
    f += n + (rng.randint(1, 4) if rng.random() < 0.3 else 0)
