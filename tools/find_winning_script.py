#!/usr/bin/env python3
"""Searches for an input script with which the dragon survives to the boss and
defeats it, by random search over short movement segments with quillorb-sim.

Used to make the boss scenario of the test suite; run from the repository root:
  tools/find_winning_script.py build/plain/quillorb-sim --seed 3 --out tests/scenarios/boss_win.script
"""
import argparse
import random
import re
import subprocess
import sys

MOVES = ["", "up", "down", "left", "right", "up right", "down right", "up left", "down left"]
SHOTS = ["z", "z x"]


def write_script(segments, start, length):
    lines = ["# start the stage", "0-3: z"]
    frame = start
    for move, shot, kind in segments:
        keys = " ".join(k for k in (shot, move) if k)
        lines.append(f"{frame}-{frame + length - 1}: {keys}")
        frame += length
    return "\n".join(lines) + "\n"


def run(sim, seed, script_text, frames):
    with open("/tmp/qsearch.script", "w") as f:
        f.write(script_text)
    out = subprocess.run([sim, "--seed", str(seed), "--frames", str(frames), "--no-draw",
                          "--script", "/tmp/qsearch.script", "--every", "30"],
                         capture_output=True, text=True).stdout.splitlines()
    states = []
    for line in out:
        m = re.search(r"frame=(\d+) scene=(\w+) level=(-?\d+) stageTimer=(-?\d+) health=(-?\d+)", line)
        if m:
            states.append(tuple(int(g) if g.lstrip("-").isdigit() else g for g in m.groups()))
    return states


def score(states):
    best = 0
    for frame, scene, level, timer, health in states:
        if level > 0:
            return 10 ** 6 - frame
        if scene == "title" and frame > 10:
            return best
        best = max(best, timer + (health if timer >= 2700 else 0))
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sim")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--segment", type=int, default=30)
    ap.add_argument("--frames", type=int, default=5000)
    ap.add_argument("--tries", type=int, default=4000)
    ap.add_argument("--out", default="/tmp/win.script")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    nseg = args.frames // args.segment
    segments = [(rng.choice(MOVES), "z", 0) for _ in range(nseg)]
    best = score(run(args.sim, args.seed, write_script(segments, 4, args.segment), args.frames))
    for i in range(args.tries):
        candidate = list(segments)
        # Mutate around where the run currently fails.
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(nseg)
            candidate[k] = (rng.choice(MOVES), rng.choice(SHOTS), 0)
        s = score(run(args.sim, args.seed, write_script(candidate, 4, args.segment), args.frames))
        if s >= best:
            if s > best:
                print(f"try {i}: score {s}", flush=True)
            best, segments = s, candidate
        if best >= 10 ** 5:
            break
    with open(args.out, "w") as f:
        f.write(write_script(segments, 4, args.segment))
    print("best", best, "->", args.out)


if __name__ == "__main__":
    sys.exit(main())
