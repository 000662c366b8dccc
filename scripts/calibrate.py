#!/usr/bin/env python3
"""Tunes every level to its designed band by measurement.

    scripts/calibrate.py [--rounds 6] [--plays 100] [--threads 4] [--seed 1] [--build build]

Each round writes tools/levelgen/Calibration.cpp, rebuilds and runs levelgen,
plays every level with the human player of tools/autoplay, and moves each
level's goal factor toward the win rate it aims at (from `levelgen --bands`):
a level won too often asks for more, one lost too often for less, in smaller
steps once it has gone past its aim. A level whose plays drain (end with moves
left) more than allowed gets fewer moves. It stops when every level is inside
its band with a margin, or after the rounds; --levels settles only some.
Afterwards measure with autoplay into docs/balance/ and run levelgen again.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLE = os.path.join(ROOT, "tools", "levelgen", "Calibration.cpp")

HEAD = """// Written by scripts/calibrate.py from measured plays: per level, how much its
// goals and moves are scaled to land in its designed band. Re-run the script
// after changing the tables; edit by hand only to pin one level.
#include "Tuning.h"

namespace levelgen {

std::vector<Calibration> calibrationTable() {
    return {
"""
TAIL = """    };
}

}  // namespace levelgen
"""

TUNED = "human"  # the player the bands are for
MAX_DRAIN = 0.01
MARGIN = 0.04    # keep this far inside the band, for the noise of the measurement
AIM_TOLERANCE = 0.06


def read_table():
    state = {}
    if os.path.exists(TABLE):
        for m in re.finditer(r"\{(\d+), ([0-9.]+)f, ([0-9.]+)f\}", open(TABLE).read()):
            state[int(m.group(1))] = [float(m.group(2)), float(m.group(3))]
    return state


def write_table(state):
    rows = "".join("        {%d, %.3ff, %.3ff},\n" % (n, g, m) for n, (g, m) in sorted(state.items())
                   if abs(g - 1) > 1e-6 or abs(m - 1) > 1e-6)
    with open(TABLE, "w") as f:
        f.write(HEAD + rows + TAIL)


def run(cmd):
    return subprocess.run(cmd, cwd=ROOT, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def measure(build, policy, plays, threads, seed, levels):
    out = os.path.join(tempfile.gettempdir(), "calibrate-%d-%s.json" % (os.getpid(), policy))
    run([os.path.join(build, "tools", "autoplay", "autoplay"), "--levels", levels, "--plays", str(plays),
         "--policy", policy, "--threads", str(threads), "--seed", str(seed), "--json", out])
    levels = {l["level"]: l for l in json.load(open(out))["levels"]}
    os.remove(out)
    return levels


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=6)
    ap.add_argument("--plays", type=int, default=100)
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--build", default="build")
    ap.add_argument("--levels", default="1-114", help="the levels to settle, as autoplay takes them")
    args = ap.parse_args()
    levelgen = os.path.join(args.build, "tools", "levelgen", "levelgen")
    state = read_table()
    gain = {}      # per level: how hard a miss moves its goals; halved each time it overshoots
    last_miss = {}
    for rnd in range(1, args.rounds + 1):
        write_table(state)
        run(["cmake", "--build", args.build, "--target", "levelgen"])
        run([levelgen, "."])
        bands = {}
        for line in run([levelgen, "--bands", "."]).splitlines():
            w = line.split()
            bands[int(w[0])] = (float(w[1]), float(w[2]), float(w[3]), "teaching" in w[4:])
        played = measure(args.build, TUNED, args.plays, args.threads, args.seed, args.levels)
        unsettled = []
        for n, (lo, hi, aim, teaching) in sorted(bands.items()):
            if n not in played:
                continue
            c = played[n]
            p = c["wins"] / c["plays"]
            drain = c["drains"] / c["plays"]
            # Inside the band with a margin, and near the line it aims at, so that the curve falls as designed.
            ok = lo + MARGIN <= p <= min(hi, 1 - MARGIN / 2) and abs(p - aim) <= AIM_TOLERANCE
            ok = ok and drain <= MAX_DRAIN
            if ok or teaching:
                continue
            unsettled.append(n)
            g, m = state.get(n, [1.0, 1.0])
            if drain > MAX_DRAIN:
                m = max(0.5, m * 0.9)
                g *= 0.92  # fewer moves: ask for less to keep the rate
            miss = p - aim
            k = gain.get(n, 1.5)
            if last_miss.get(n, 0) * miss < 0:
                k = max(0.3, k / 2)  # it went past the aim: smaller steps from now on
            gain[n], last_miss[n] = k, miss
            step = math.exp(k * miss)
            if p >= 0.995:
                step = max(step, 1.15)  # a level always won says little about how far off it is
            g *= min(1.5, max(0.7, step))
            state[n] = [min(4.0, max(0.3, g)), m]
        print("round %d: %d levels to settle: %s" % (rnd, len(unsettled), " ".join(map(str, unsettled))),
              flush=True)
        if not unsettled:
            break
    write_table(state)
    run(["cmake", "--build", args.build, "--target", "levelgen"])
    run([levelgen, "."])
    return 0


if __name__ == "__main__":
    sys.exit(main())
