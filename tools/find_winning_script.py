#!/usr/bin/env python3
"""Searches for an input script with which the dragon survives to the boss and
defeats it: a random local search over short movement segments, replayed with
quillorb-sim, that only changes the segments near where the best run so far
went wrong.

Used to make the boss scenario of the test suite; run from the repository root:
  tools/find_winning_script.py build/plain/quillorb-sim --seed 3 --out tests/scenarios/boss_win.script
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

MOVES = ["", "up", "down", "left", "right", "up right", "down right", "up left", "down left"]
SHOTS = ["z", "z", "z x"]
# Against the boss, stay in its line of fire and spread the power shot.
BOSS_MOVES = ["", "", "up", "down", "left", "right"]
BOSS_SHOTS = ["z", "z x", "z x"]
BOSS_FRAME = 2704
DIGEST = re.compile(r"frame=(\d+) scene=(\w+) level=(-?\d+) stageTimer=(-?\d+) health=(-?\d+)"
                    r".* bossHealth=(-?\d+)")


def write_script(segments, length):
    lines = ["0-3: z"]
    frame = 4
    for move, shot in segments:
        keys = " ".join(k for k in (shot, move) if k)
        lines.append(f"{frame}-{frame + length - 1}: {keys}")
        frame += length
    return "\n".join(lines) + "\n"


def run(sim, workdir, seed, text, frames):
    path = os.path.join(workdir, "try.script")
    with open(path, "w") as f:
        f.write(text)
    out = subprocess.run([sim, "--seed", str(seed), "--frames", str(frames), "--no-draw",
                          "--script", path, "--every", "10"], cwd=workdir,
                         capture_output=True, text=True).stdout.splitlines()
    return [m.groups() for m in map(DIGEST.search, out) if m]


def evaluate(states):
    """(score, frame where the run went wrong)."""
    boss_seen = False
    progress, last_timer = 0, -1
    for frame, scene, level, timer, health, boss in states:
        frame, timer, boss = int(frame), int(timer), int(boss)
        if int(level) > 0:
            return 10 ** 7 - frame, frame
        # A defeat shows as the stage timer starting over (the title lasts one frame
        # while the shot key is held) or as the dragon's health at or below zero.
        if timer < last_timer or int(health) <= 0 or (scene == "title" and frame > 10):
            return progress, frame
        last_timer = timer
        if boss > 0:
            boss_seen = True
        progress = timer + (10 ** 4 + 4000 - boss if boss_seen else 0)
    return progress, int(states[-1][0]) if states else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sim")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--segment", type=int, default=20)
    ap.add_argument("--frames", type=int, default=6000)
    ap.add_argument("--tries", type=int, default=6000)
    ap.add_argument("--out", default="/tmp/win.script")
    ap.add_argument("--init", help="a script of this tool's to resume from")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    workdir = tempfile.mkdtemp()
    os.symlink(os.path.abspath("res"), os.path.join(workdir, "res"))
    os.mkdir(os.path.join(workdir, "save"))
    sim = os.path.abspath(args.sim)
    nseg = args.frames // args.segment
    segments = [("", "z")] * nseg
    if args.init:
        # Resume from an earlier best: its segment rules, in order.
        rules = [l.split(":", 1)[1].split() for l in open(args.init) if "-" in l.split(":")[0]]
        for k, keys in enumerate(rules[:nseg]):
            shot = " ".join(x for x in keys if x in ("z", "x"))
            move = " ".join(x for x in keys if x not in ("z", "x"))
            segments[k] = (move, shot)
    best, fail = evaluate(run(sim, workdir, args.seed, write_script(segments, args.segment), args.frames))
    for i in range(args.tries):
        candidate = list(segments)
        frontier = max(0, (fail - 4) // args.segment)
        lo = max(0, frontier - rng.choice([2, 4, 8, 16]))
        for _ in range(rng.randint(1, 3)):
            k = rng.randint(lo, min(nseg - 1, frontier + 1))
            late = 4 + k * args.segment >= BOSS_FRAME
            candidate[k] = (rng.choice(BOSS_MOVES if late else MOVES),
                            rng.choice(BOSS_SHOTS if late else SHOTS))
        s, f = evaluate(run(sim, workdir, args.seed, write_script(candidate, args.segment), args.frames))
        if s > best or (s == best and f >= fail):
            if s > best:
                print(f"try {i}: score {s} (went wrong at frame {f})", flush=True)
                with open(args.out, "w") as out:
                    out.write(write_script(candidate, args.segment))
            best, fail, segments = s, f, candidate
        if best >= 10 ** 6:
            break
    with open(args.out, "w") as f:
        f.write(write_script(segments, args.segment))
    print("best", best, "->", args.out)


if __name__ == "__main__":
    sys.exit(main())
