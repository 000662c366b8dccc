#!/usr/bin/env bash
# Plays every level from runner scripts on the reference build (build/meadow)
# and on another build of the game, and compares what the two print byte for
# byte: the same script with the same seed must play the same on every
# architecture and C++ library.
#   scripts/replays.sh OUT-DIR NAME COMMAND...
# COMMAND runs the other build's meadow (e.g. "qemu-aarch64 -L / build-aarch64/meadow").
# The scripts, both outputs and their exit statuses stay in OUT-DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 3 ] || { echo "usage: scripts/replays.sh OUT-DIR NAME COMMAND..." >&2; exit 2; }
replays=$1 name=$2
shift 2
target="$*"
[ -x build/meadow ] || { echo "error: no build/meadow to compare with (scripts/build.sh build)" >&2; exit 2; }

rm -rf "$replays"
mkdir -p "$replays/scripts"
# Six levels per script: each level entered, ten swaps tried across the board
# (some make lines and cascades, some are undone), its board, scene and keys.
for first in $(seq 1 6 114); do
  {
    for level in $(seq "$first" $((first + 5))); do
      [ "$level" -le 114 ] || break
      echo "level $level"
      echo "wait 3"
      echo "board"
      for k in 0 1 2 3 4 5 6 7 8 9; do
        i=$(((k * 3 + level) % 6)); j=$(((k * 5 + level * 2) % 6))
        if [ $((k % 2)) -eq 0 ]; then echo "swap $i $j $((i + 1)) $j"; else echo "swap $i $j $i $((j + 1))"; fi
        echo "wait 1.5"
      done
      echo "wait 4"
      echo "board"
      echo "tree"
      echo "keys"
    done
  } > "$replays/scripts/levels-$(printf %03d "$first").txt"
done
play() {  # play BINARY-COMMAND SCRIPT OUT
  local data
  data=$(mktemp -d)
  $1 --headless --seed 7 --data "$data" --assets build/assets --script "$2" > "$3" 2>/dev/null && echo 0 >> "$3.status" || echo $? >> "$3.status"
  rm -rf "$data"
}
export -f play
mkdir -p "$replays/native" "$replays/target"
ls "$replays/scripts" | xargs -P "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" -I{} bash -c \
  "play build/meadow '$replays/scripts/{}' '$replays/native/{}.json'; play '$target' '$replays/scripts/{}' '$replays/target/{}.json'"
same=0 differ=0 lines=0
for s in "$replays"/scripts/*.txt; do
  n=$(basename "$s")
  if cmp -s "$replays/native/$n.json" "$replays/target/$n.json" && cmp -s "$replays/native/$n.json.status" "$replays/target/$n.json.status"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $n (diff $replays/native/$n.json $replays/target/$n.json)"
  fi
  lines=$((lines + $(wc -l < "$replays/native/$n.json")))
done
errors=$(cat "$replays"/native/*.json | grep -c '"error"' || true)
echo "== $name: replays: $same of $((same + differ)) scripts print the same as build/meadow ($lines JSON lines, $errors error lines), levels 1-114"
[ "$differ" -eq 0 ] && [ "$same" -gt 0 ]
