#!/usr/bin/env python3
"""Plays levels through the headless runner with a greedy player and reports
boards that get stuck: input that never comes back while moves are left, a
level that ends without its dialog, a dialog that disagrees with the board
once it has come to rest (the goals met under the out-of-moves dialog or not
met under the win dialog, both dialogs up, a loss that stored a star
progress), a runner error, and every play whose runner did not exit cleanly: a
crash, a non-zero exit status, or a sanitizer report on its standard error (at
exit, too).

    scripts/soak.py [--levels 1-114] [--seeds 1,2] [--props] [--vary] [--jobs N]
                    [--binary build/meadow] [--report DIR] [-v] [--debug-lines]

--debug-lines runs the runner with --verbose, so the standard error kept for a
finding holds the game's debug lines (its steps) too.

Each play runs in a data directory of its own, removed afterwards. A finding
names the level, seed and move; its replay script, the runner's standard error
and the game's own replay of the play are kept in the report directory, so the
fault can be reproduced with `build/meadow --headless --seed N --data EMPTY_DIR
--script FILE`, or watched and checked move by move with `build/meadow --replay
FILE.replay` and the runner's `replay FILE.replay`. When the runner went down
(a crash, a broken board in the validating build), the replay is the one it
wrote of the play that led there. Without findings nothing is left behind
(unless --report named the directory).

The binary is a validating build (MEADOW_VALIDATE): the board checks its invariants as
it plays and a broken one stops the run with the board drawn as text. A build directory
configured without it is reconfigured and built with it first.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

DIALOGS = ("LevelPassBg.png", "buyMovesBg.png", "levelFailBg.png")
# What the sanitizers print when they find something (also at exit).
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer|MemorySanitizer)"
                       r"|runtime error:|SUMMARY: (Address|Leak|Undefined|Thread)")
# A play that has not finished after this long is stuck in the runner itself.
PLAY_TIMEOUT = 900


class Runner:
    def __init__(self, binary, seed, data, debug_lines=False):
        self.data = data
        self.stderr_path = os.path.join(data, "stderr.txt")
        self.stderr_file = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--seed", str(seed), "--data", os.path.join(data, "store")]
            + (["--verbose"] if debug_lines else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr_file, text=True, bufsize=1)
        self.script = []
        self.outcome = None
        self.moves = 0
        self.props_at = set()
        self.timed_out = False
        self.watchdog = threading.Timer(PLAY_TIMEOUT, self._kill)
        self.watchdog.daemon = True
        self.watchdog.start()

    def _kill(self):
        self.timed_out = True
        self.proc.kill()

    def send(self, line, answers=False):
        self.script.append(line)
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise RuntimeError("the runner stopped before: " + line)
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
        """Ends the run; returns the exit status (negative: the signal that ended it)."""
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            status = self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.timed_out = True
            self.proc.kill()
            status = self.proc.wait()
        self.watchdog.cancel()
        self.proc.stdout.close()
        self.stderr_file.close()
        return status

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()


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


# A board at rest: input on, and neither its pieces nor what it collected change for a second.
REST_LIMIT = 60


def outcome_finding(r, level):
    """Once the board under the dialog has come to rest (judged by the board, not by the
    game's word for it): what disagrees with the dialog, or None."""
    before = None
    for _ in range(REST_LIMIT):
        b = r.board()
        now = (b["collected"], b["cells"])
        marked = any(c is not None and c["marked"] for col in b["cells"] for c in col)
        if b["input"] and not marked and now == before:
            break
        before = now
        r.send("wait 1")
    else:
        return "the board did not come to rest under the dialog"
    shown = {f for f in frames_in(r.tree()["tree"], set()) if f in DIALOGS}
    met = all(c >= g for g, c in zip(b["goals"], b["collected"]) if g > 0)
    counts = " ".join("%d/%d" % (c, g) for g, c in zip(b["goals"], b["collected"]) if g > 0)
    star = r.send("keys", True)["keys"].get("MyLevel%dStar" % level, -1)
    won, lost = "LevelPassBg.png" in shown, "buyMovesBg.png" in shown
    what = None
    if won and lost:
        what = "the win and the out-of-moves dialogs are both up"
    elif lost and met:
        what = "the out-of-moves dialog, with the goals met"
    elif won and not met:
        what = "the win dialog, with the goals not met"
    elif lost and star > 0:
        what = "a loss that stored a star progress"
    if what:
        return "%s (collected %s at rest, %d moves left)" % (what, counts, b["moves"])
    return None


def dismiss_introductions(runner):
    """Presses OK on each card that introduces what the level brings (a fresh
    store meets them all); whether there was one."""
    dismissed = False
    for _ in range(8):
        if "introCard.png" not in frames_in(runner.tree()["tree"], set()):
            return dismissed
        runner.send("press ok00.png")
        runner.send("wait 0.3")
        dismissed = True
    return dismissed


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
    shown = frames_in(r.tree()["tree"], set())
    # The bonus moves' strip lies over the boosters (they wait for the next
    # level): a press there is its offer to play the moves, no booster.
    if "prop%d0.png" % k not in shown or "bonusBg.png" in shown:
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


def play_level(r, level, seed, props, vary):
    """Plays one level on runner r; returns None when it played out cleanly, else a finding."""
    r.send("set MyLevelLatestNum int %d" % level)
    if props:
        for k in range(1, 6):
            r.send("set prop%dKeyName int 99" % k)
    r.send("level %d" % level)
    r.send("wait 4")
    dismiss_introductions(r)
    refused = set()  # swaps the board did not take (a teaching veil, say)
    for move in range(200):
        # A card can come mid-level too (the first numbered piece); a swap it held was no refusal.
        if dismiss_introductions(r):
            refused.clear()
        b = r.board()
        waited = 0
        while not b["input"] and waited < 30:
            if dialog_shown(r):
                return outcome_finding(r, level)
            r.send("wait 1")
            waited += 1
            b = r.board()
        if dialog_shown(r):
            return outcome_finding(r, level)
        if not b["input"]:
            return "move %d: input never came back (%d moves left)" % (move, b["moves"])
        if b["moves"] <= 0:
            r.send("wait 10")
            return outcome_finding(r, level) if dialog_shown(r) else "no moves left and no dialog"
        if props and r.moves % 4 == 3 and r.moves not in r.props_at:
            r.props_at.add(r.moves)
            use_prop(r, (r.moves // 4) % 5 + 1, b["cells"], move)
            continue
        swap = best_swap(b["cells"], refused, (move * 7919 + seed) if vary else None)
        if swap is None and refused:
            return "move %d: every swap refused" % move
        if swap is None:
            # No move seen: the game reshuffles on its own, and after four idle
            # reshuffles that find nothing it ends the level.
            for _ in range(20):
                r.send("wait 3")
                b2 = r.board()
                if dialog_shown(r) or best_swap(b2["cells"]) is not None or not b2["input"]:
                    break
            else:
                return "move %d: no move on the board, no reshuffle and no end" % move
            continue
        r.send("swap %d %d %d %d" % swap)
        r.send("wait 1")
        after = r.board()
        if after["moves"] == b["moves"] and after["cells"] == b["cells"]:
            refused.add(swap)
        else:
            refused.clear()
            r.moves += 1
    return "still playing after 200 moves"


Play = collections.namedtuple("Play", "level seed findings status outcome moves stderr_lines sanitizer")


def keep(report_dir, name, text):
    os.makedirs(report_dir, exist_ok=True)
    path = os.path.join(report_dir, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def play(binary, level, seed, report_dir, props=False, vary=False, debug_lines=False):
    """Plays one level in a data directory of its own and removes it afterwards.
    Keeps the replay script and the standard error in report_dir when anything
    was found."""
    data = tempfile.mkdtemp(prefix="soak-play-")
    try:
        os.mkdir(os.path.join(data, "store"))
        r = Runner(binary, seed, data, debug_lines)
        findings = []
        try:
            f = play_level(r, level, seed, props, vary)
            if f:
                findings.append(f)
        except (RuntimeError, ValueError) as e:
            findings.append(str(e))
        status = r.close()
        err = r.stderr()
        if r.timed_out:
            findings.append("the runner did not finish within %d s and was killed" % PLAY_TIMEOUT)
        elif status < 0:
            findings.append("the runner died of signal %d" % -status)
        elif status != 0:
            findings.append("the runner exited with status %d" % status)
        reports = [line for line in err.splitlines() if SANITIZER.search(line)]
        if reports:
            findings.append("sanitizer: " + reports[0].strip())
        if findings:
            base = "level%d-seed%d" % (level, seed)
            script = keep(report_dir, base + ".script", "\n".join(r.script) + "\n")
            log = keep(report_dir, base + ".stderr", err)
            kept = kept_replay(data, report_dir, base)
            findings.append("replay %s; standard error in %s%s" % (
                script, log, "; the play as a replay in %s" % kept if kept else ""))
        return Play(level, seed, findings, status, r.outcome, r.moves, len(err.splitlines()), bool(reports))
    finally:
        shutil.rmtree(data, ignore_errors=True)


def kept_replay(data, report_dir, base):
    """The game's replay of the play: the one a runner that went down wrote, else
    the last play it kept. None when there is neither."""
    shelf = os.path.join(data, "store", "replays")
    for name in ("failure.replay", "recent-1.replay"):
        path = os.path.join(shelf, name)
        if os.path.exists(path):
            os.makedirs(report_dir, exist_ok=True)
            target = os.path.join(report_dir, base + ".replay")
            shutil.copyfile(path, target)
            return target
    return None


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
    ap.add_argument("--jobs", type=int, default=1, help="plays run at the same time")
    ap.add_argument("--debug-lines", action="store_true", help="the runner prints the game's debug lines too")
    ap.add_argument("--report", help="where findings are kept (default: a new temporary directory)")
    args = ap.parse_args()
    ensure_validating(args.binary)
    if not os.access(args.binary, os.X_OK):
        ap.error("no runner at %s" % args.binary)
    report_dir = args.report or tempfile.mkdtemp(prefix="soak-report-")

    plays = [(level, seed) for level in parse_range(args.levels) for seed in parse_range(args.seeds)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(play, args.binary, level, seed, report_dir, args.props, args.vary, args.debug_lines)
                   for level, seed in plays]
        for fut in concurrent.futures.as_completed(futures):
            p = fut.result()
            results.append(p)
            if args.verbose:
                print("level %d seed %d: %s after %d moves, exit status %d, %d lines on standard error" % (
                    p.level, p.seed, p.outcome, p.moves, p.status, p.stderr_lines), flush=True)
            for f in p.findings:
                print("FOUND level %d seed %d: %s" % (p.level, p.seed, f), flush=True)

    results.sort(key=lambda p: (p.level, p.seed))
    found = [p for p in results if p.findings]
    statuses = collections.Counter(p.status for p in results)
    print("%d plays, %d with findings; exit statuses: %s; %d with a sanitizer report" % (
        len(results), len(found), ", ".join("%d x%d" % (s, n) for s, n in sorted(statuses.items())),
        sum(p.sanitizer for p in results)))
    if found:
        print("replay scripts and standard error in %s" % report_dir)
    elif not args.report:
        shutil.rmtree(report_dir, ignore_errors=True)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
