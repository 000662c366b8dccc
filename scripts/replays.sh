#!/usr/bin/env bash
# Plays every level from runner scripts on the reference build (build/meadow)
# and on another build of the game, and compares what the two print byte for
# byte: the same script with the same seed must play the same on every
# architecture and C++ library. Then the game's own replay files: every level
# played through the reference build's window (its SDL input path) and a win of
# every level by the autoplayer, replayed on both builds: each must show the
# recording's board at every move, and both builds must print the same.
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
compare() {  # compare DIR: each script's output and status on both builds; sets same, differ and lines
  same=0 differ=0 lines=0
  for s in "$1"/scripts/*; do
    n=$(basename "$s")
    if cmp -s "$1/native/$n.json" "$1/target/$n.json" && cmp -s "$1/native/$n.json.status" "$1/target/$n.json.status"; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      echo "differs: $n (diff $1/native/$n.json $1/target/$n.json)"
    fi
    lines=$((lines + $(wc -l < "$1/native/$n.json")))
  done
}
compare "$replays"
errors=$(cat "$replays"/native/*.json | grep -c '"error"' || true)
echo "== $name: replays: $same of $((same + differ)) scripts print the same as build/meadow ($lines JSON lines, $errors error lines), levels 1-114"

# ---- replay files: recorded in the window build, replayed on both --------------
rf=$replays/files
mkdir -p "$rf/window" "$rf/wins" "$rf/record" "$rf/scripts" "$rf/native" "$rf/target"
# The same level scripts through the window's SDL input path, each level's play kept.
for s in "$replays"/scripts/*.txt; do
  sed "s#^level \([0-9]*\)\$#level \1\nrecord $rf/window/level-\1.replay#" "$s" > "$rf/record/$(basename "$s")"
done
record() {  # record SCRIPT
  local data
  data=$(mktemp -d)
  build/meadow --headless --window --seed 7 --data "$data" --assets build/assets --script "$1" > /dev/null 2>&1 || true
  rm -rf "$data"
}
export -f record
ls "$rf/record" | xargs -P "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" -I{} bash -c "record '$rf/record/{}'"
# A win of every level, by the autoplayer: the lookahead player wins most plays of
# most levels in 3, the hardest (about two plays in three) now and then only in more;
# those levels alone are played again, with more plays (the first plays' seeds
# are the same, so the first plays lose again: the rest are new).
[ -x build/tools/autoplay/autoplay ] || cmake --build build --target autoplay -j "${MEADOW_JOBS:-2}"
unwon=1-114
for plays in 3 12 40; do
  [ -n "$unwon" ] || break
  [ "$plays" -eq 3 ] || echo "== $name: no win of level $unwon in the autoplayer's first plays: $plays plays of it"
  build/tools/autoplay/autoplay --levels "$unwon" --plays "$plays" --policy lookahead --seed 1 \
    --threads "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" --replays "$rf/all-wins" --keep wins > /dev/null 2>&1 || true
  missing=()
  for level in $(seq 1 114); do
    [ -f "$rf/wins/level-$level.replay" ] && continue
    f=$(ls "$rf/all-wins/level$level-play"*-won.replay 2>/dev/null | sort -V | head -n 1 || true)
    if [ -n "$f" ]; then cp "$f" "$rf/wins/level-$level.replay"; else missing+=("$level"); fi
  done
  rm -rf "$rf/all-wins"
  unwon=$(IFS=,; echo "${missing[*]}")
done
for kind in window wins; do
  ls "$rf/$kind" | sort -t- -k2 -n | split -l 12 - "$rf/scripts/$kind-"
  for s in "$rf/scripts/$kind-"*; do sed -i "s#^#replay $rf/$kind/#" "$s"; done
done
ls "$rf/scripts" | xargs -P "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" -I{} bash -c \
  "play build/meadow '$rf/scripts/{}' '$rf/native/{}.json'; play '$target' '$rf/scripts/{}' '$rf/target/{}.json'"
scripts_same=$same scripts_differ=$differ
compare "$rf"
files_same=$same files_differ=$differ same=$scripts_same differ=$scripts_differ
window_files=$(ls "$rf/window" | wc -l)
win_files=$(ls "$rf/wins" | wc -l)
replayed=$(cat "$rf"/target/*.json | grep -c '"replay":{' || true)
agreeing=$(cat "$rf"/target/*.json | grep -c '"same":true}}' || true)
moves=$(cat "$rf"/target/*.json | grep -c '^{"move":' || true)
sizes=$(cat "$rf"/wins/*.replay | wc -c)
echo "== $name: replay files: $window_files recorded in the window build and $win_files wins; $agreeing of $replayed replayed on $name with the recording's board at every move ($moves moves); $files_same of $((files_same + files_differ)) scripts print the same as build/meadow; the wins take $sizes bytes"
[ -z "$unwon" ] || echo "== $name: no win of level $unwon to replay, even in 40 plays" >&2
[ "$differ" -eq 0 ] && [ "$same" -gt 0 ] && [ "$files_differ" -eq 0 ] && [ "$replayed" -gt 0 ] && [ "$win_files" -eq 114 ] &&
  [ "$agreeing" -eq "$replayed" ] && [ "$replayed" -eq $((window_files + win_files)) ]
