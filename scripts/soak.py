#!/usr/bin/env python3
"""Plays levels through the headless runner with a greedy player and reports
boards that get stuck: input that never comes back while moves are left, a
level that ends without its dialog, or a runner error.

    scripts/soak.py [--levels 1-114] [--seeds 1,2] [--props] [--vary] [--binary build/meadow]

A finding names the level, seed and move, and the script that replays it is
written next to the report, so the fault can be reproduced with
`build/meadow --headless --seed N --data EMPTY_DIR --script FILE`.

The binary is a validating build (MEADOW_VALIDATE): the board checks its invariants as
it plays and a broken one stops the run with the board drawn as text. A build directory
configured without it is reconfigured and built with it first.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

DIALOGS = ("LevelPassBg.png", "buyMovesBg.png", "levelFailBg.png")


class Runner:
    def __init__(self, binary, seed, data):
        self.proc = subprocess.Popen(
            [binary, "--headless", "--seed", str(seed), "--data", data],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.script = []
        self.outcome = None
        self.moves = 0
        self.props_at = set()

    def send(self, line, answers=False):
        self.script.append(line)
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        if not answers:
            return None
        out = self.proc.stdout.readline()
        if not out:
            raise RuntimeError("the runner stopped after: " + line)
        reply = json.loads(out)
        if "error" in reply:
            raise RuntimeError("runner error after %r: %s" % (line, reply["error"]))
        return reply

    def board(self):
        return self.send("board", True)

    def tree(self):
        return self.send("tree", True)

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        self.proc.wait(timeout=30)


def frames_in(node, found):
    if "frame" in node:
        found.add(node["frame"])
    for c in node.get("children", []):
        frames_in(c, found)
    return found


def dialog_shown(runner):
    shown = [f for f in frames_in(runner.tree()["tree"], set()) if f in DIALOGS]
    if shown:
        runner.outcome = shown[0]
    return bool(shown)


def dismiss_introductions(runner):
    """Presses OK on each card that introduces what the level brings (a fresh
    store meets them all)."""
    for _ in range(8):
        if "introCard.png" not in frames_in(runner.tree()["tree"], set()):
            return
        runner.send("press ok00.png")
        runner.send("wait 0.3")


def movable(c):
    return c is not None and c["type"] in range(5) and c["cover"] != 13 and not c["trapped"]


def kind(cells, i, j):
    if 0 <= i < len(cells) and 0 <= j < len(cells[i]):
        c = cells[i][j]
        if c is not None and c["type"] in range(5):
            return c["type"]
    return None


def makes_line(cells, i, j):
    """The length of the longest run through (i, j), or 0 below three."""
    k = kind(cells, i, j)
    if k is None:
        return 0

    def reach(di, dj):
        n, x, y = 0, i + di, j + dj
        while kind(cells, x, y) == k:
            n, x, y = n + 1, x + di, y + dj
        return n

    best = 1 + max(reach(-1, 0) + reach(1, 0), reach(0, -1) + reach(0, 1))
    return best if best >= 3 else 0


def best_swap(cells, refused=(), pick=None):
    """The swap that makes the longest line, bottom rows first; with `pick`, the
    pick-th of all the swaps that make a line (modulo their number)."""
    cols = len(cells)
    rows = len(cells[0]) if cols else 0
    best, best_len = None, 0
    every = []
    for j in range(rows - 1, -1, -1):
        for i in range(cols):
            for di, dj in ((1, 0), (0, -1)):
                i2, j2 = i + di, j + dj
                if not (0 <= i2 < cols and 0 <= j2 < rows):
                    continue
                a, b = cells[i][j], cells[i2][j2]
                if not (movable(a) and movable(b)):
                    continue
                a["type"], b["type"] = b["type"], a["type"]
                n = max(makes_line(cells, i, j), makes_line(cells, i2, j2))
                a["type"], b["type"] = b["type"], a["type"]
                if n and (i, j, i2, j2) not in refused:
                    every.append((i, j, i2, j2))
                if n > best_len and (i, j, i2, j2) not in refused:
                    best, best_len = (i, j, i2, j2), n
    if pick is not None and every:
        return every[pick % len(every)]
    return best


def use_prop(r, k, cells, move):
    """Offers prop k, aims it at a cell with a piece and confirms it."""
    if "prop%d0.png" % k not in frames_in(r.tree()["tree"], set()):
        return
    r.send("press prop%d0.png" % k)
    r.send("wait 0.6")
    if k != 5:
        if "UseProp00.png" not in frames_in(r.tree()["tree"], set()):
            return
        targets = [(i, j) for i in range(len(cells)) for j in range(len(cells[i])) if movable(cells[i][j])]
        if targets:
            i, j = targets[(move * 7) % len(targets)]
            r.send("swap %d %d %d %d" % (i, j, i, j))  # a tap on the cell
        r.send("press UseProp00.png")
    r.send("wait 1")


def play(binary, level, seed, report_dir, verbose=False, props=False, vary=False):
    """Returns None when the level played out cleanly, else a finding."""
    data = tempfile.mkdtemp(prefix="soak-")
    r = Runner(binary, seed, data)
    try:
        r.send("set MyLevelLatestNum int %d" % level)
        if props:
            for k in range(1, 6):
                r.send("set prop%dKeyName int 99" % k)
        r.send("level %d" % level)
        r.send("wait 4")
        dismiss_introductions(r)
        refused = set()  # swaps the board did not take (a teaching veil, say)
        for move in range(200):
            b = r.board()
            waited = 0
            while not b["input"] and waited < 30:
                if dialog_shown(r):
                    return None
                r.send("wait 1")
                waited += 1
                b = r.board()
            if dialog_shown(r):
                return None
            if not b["input"]:
                return "level %d seed %d move %d: input never came back (%d moves left)" % (
                    level, seed, move, b["moves"])
            if b["moves"] <= 0:
                r.send("wait 10")
                return None if dialog_shown(r) else "level %d seed %d: no moves left and no dialog" % (level, seed)
            if props and r.moves % 4 == 3 and r.moves not in r.props_at:
                r.props_at.add(r.moves)
                use_prop(r, (r.moves // 4) % 5 + 1, b["cells"], move)
                continue
            swap = best_swap(b["cells"], refused, (move * 7919 + seed) if vary else None)
            if swap is None and refused:
                return "level %d seed %d move %d: every swap refused" % (level, seed, move)
            if swap is None:
                # No move seen: the game reshuffles on its own, and after four idle
                # reshuffles that find nothing it ends the level.
                for _ in range(20):
                    r.send("wait 3")
                    b2 = r.board()
                    if dialog_shown(r) or best_swap(b2["cells"]) is not None or not b2["input"]:
                        break
                else:
                    return "level %d seed %d move %d: no move on the board, no reshuffle and no end" % (
                        level, seed, move)
                continue
            r.send("swap %d %d %d %d" % swap)
            r.send("wait 1")
            after = r.board()
            if after["moves"] == b["moves"] and after["cells"] == b["cells"]:
                refused.add(swap)
            else:
                refused.clear()
                r.moves += 1
        return "level %d seed %d: still playing after 200 moves" % (level, seed)
    except (RuntimeError, ValueError) as e:
        return "level %d seed %d: %s" % (level, seed, e)
    finally:
        r.close()
        if verbose:
            print("level %d seed %d: %s after %d moves" % (level, seed, r.outcome, r.moves), flush=True)
        name = os.path.join(report_dir, "level%d-seed%d.script" % (level, seed))
        with open(name, "w") as f:
            f.write("\n".join(r.script) + "\n")


def ensure_validating(binary):
    build_dir = os.path.dirname(os.path.abspath(binary))
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if not os.path.exists(cache):
        return  # not one of our build directories: played as it is
    with open(cache) as f:
        if "MEADOW_VALIDATE:BOOL=ON" in f.read():
            return
    build = os.path.join(os.path.dirname(os.path.abspath(__file__)), "build.sh")
    subprocess.check_call([build, build_dir, "-DMEADOW_VALIDATE=ON"])


def parse_range(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--levels", default="1-114")
    ap.add_argument("--seeds", default="1")
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "meadow"))
    ap.add_argument("-v", "--verbose", action="store_true")
    ap.add_argument("--props", action="store_true", help="use a booster every fourth turn")
    ap.add_argument("--vary", action="store_true", help="play any line-making swap, not the longest")
    ap.add_argument("--report", default=tempfile.mkdtemp(prefix="soak-report-"))
    args = ap.parse_args()
    ensure_validating(args.binary)
    findings = []
    for level in parse_range(args.levels):
        for seed in parse_range(args.seeds):
            f = play(args.binary, level, seed, args.report, args.verbose, args.props, args.vary)
            if f:
                findings.append(f)
                print("FOUND " + f, flush=True)
    print("%d findings; replay scripts in %s" % (len(findings), args.report))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
