#!/usr/bin/env bash
# How many times faster than real time the headless game runs: one scripted move
# on a 9 x 9 board, then ten minutes of play time, against the same start-up alone.
# Usage: bench/runner_speed.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets" "$work/data"

csv=$(printf '1,%.0s' $(seq 80))1
cat > "$work/assets/map1.tmx" <<MAP
<?xml version="1.0"?><map version="1.10" orientation="orthogonal" width="9" height="9" tilewidth="72" tileheight="72"><tileset firstgid="1" source="boardTiles.tsx"/><layer name="map" width="9" height="9"><data encoding="csv">$csv</data></layer></map>
MAP
echo '{"MyLevel1": [1, 30, 30, 30, 30, 0, 0, 1, 0]}' > "$work/assets/tollgate.json"

rows=(100234123 023412340 234123401 341234012 412340123 123401234 234012341 340123412 401234123)
{
  echo "level 1"; echo "wait 3"
  for j in $(seq 0 8); do for i in $(seq 0 8); do echo "put $i $j ${rows[$j]:$i:1}"; done; done
  echo "swap 0 1 0 0"; echo "wait 600"; echo "quit"
} > "$work/move.txt"
printf 'level 1\nwait 3\nquit\n' > "$work/start.txt"

run() { "$build/meadow" --headless --seed 1 --data "$work/data" --assets "$work/assets" --script "$1" >/dev/null 2>&1; }
best() {  # the fastest of five runs, in seconds
  local b=""
  for _ in 1 2 3 4 5; do
    local t0 t1 d; t0=$(date +%s.%N); run "$1"; t1=$(date +%s.%N)
    d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    if [ -z "$b" ] || awk -v d="$d" -v b="$b" 'BEGIN { exit !(d < b) }'; then b=$d; fi
  done
  echo "$b"
}
move=$(best "$work/move.txt")
start=$(best "$work/start.txt")
awk -v m="$move" -v s="$start" 'BEGIN {
  p = m - s; if (p <= 0) p = 0.001
  printf "one move and 600 s of play: %.3f s wall (start-up %.3f s); %.0f virtual seconds per wall second\n", p, s, 600 / p
}'
