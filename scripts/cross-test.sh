#!/usr/bin/env bash
# Builds the game for ARM Linux with Debian's cross toolchain, runs every test
# that needs neither a window nor a JVM under qemu-user, and replays runner
# scripts that play every level on the target, comparing what they print byte
# for byte with the x86-64 build's build/meadow. Then the game's own replay
# files: every level played through the x86-64 window build's input path and a
# win of every level, replayed on the target and natively, must show the same
# board at every move as each other and as the recording.
#   scripts/cross-test.sh aarch64|armhf
# Installs what it needs (cross compiler, the target's -dev packages through
# multiarch, qemu-user). Builds into build-<arch>/; needs the native build in
# build/ for the generated assets and the reference replays (made when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  aarch64) arch=arm64 triple=aarch64-linux-gnu qemu=qemu-aarch64 ;;
  armhf) arch=armhf triple=arm-linux-gnueabihf qemu=qemu-arm ;;
  *) echo "usage: scripts/cross-test.sh aarch64|armhf" >&2; exit 2 ;;
esac
name=$1
dir=build-$name

# ---- what the target build needs --------------------------------------------
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "error: installing needs root or sudo" >&2; exit 1; }
  as_root=(sudo)
fi
# The build machine's libjack-dev is jack1: the target's must be the same one
# (SDL2_mixer's fluidsynth wants one of the two).
target_packages=(zlib1g-dev libpng-dev libsqlite3-dev libpugixml-dev libgtest-dev libgmock-dev
                 libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libjack-dev)
wanted=("g++-$triple" qemu-user)
for p in "${target_packages[@]}"; do wanted+=("$p:$arch"); done
missing=()
for p in "${wanted[@]}"; do
  case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${as_root[@]}" dpkg --add-architecture "$arch"
  fi
  # apt and dpkg may be busy with another install: wait for them.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if "${as_root[@]}" apt-get update -q && "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
      break
    fi
    [ "$attempt" -eq 10 ] && { echo "error: could not install ${missing[*]}" >&2; exit 1; }
    sleep 30
  done
fi

# ---- the native build: assets and reference replays ------------------------
if [ ! -x build/meadow ] || [ ! -f build/assets/MainGame.plist ]; then
  scripts/build.sh build
fi

# ---- the target build ---------------------------------------------------------
if [ ! -f "$dir/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DMEADOW_CROSS_TRIPLE="$triple" \
    -DMEADOW_TOOLS=OFF -DMEADOW_JVM_TESTS=OFF -DMEADOW_BENCH=OFF
fi
# The tests find the generated art in the build directory.
ln -sfn "$PWD/build/assets" "$dir/assets"
cmake --build "$dir" -j "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# ---- tests under qemu -----------------------------------------------------------
echo "== $name: tests under $qemu"
tests_ok=0
(cd "$dir" && ctest --output-on-failure -j "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}") | tee "$dir/ctest.log" || tests_ok=1

# ---- replays: every level, on the target and natively ---------------------------
echo "== $name: replays against the x86-64 build"
replays=$dir/replays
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
  "play build/meadow '$replays/scripts/{}' '$replays/native/{}.json'; play '$qemu -L / $dir/meadow' '$replays/scripts/{}' '$replays/target/{}.json'"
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

# ---- replay files: recorded in the window build, replayed on both --------------
echo "== $name: replay files recorded in the x86-64 window build, replayed on $name"
rf=$replays/files
mkdir -p "$rf/window" "$rf/wins" "$rf/scripts" "$rf/native" "$rf/target"
# The same level scripts through the window's SDL input path, each level's play kept.
for s in "$replays"/scripts/*.txt; do
  sed "s#^level \([0-9]*\)\$#level \1\nrecord $rf/window/level-\1.replay#" "$s" > "$rf/scripts/record-$(basename "$s")"
done
record() {  # record SCRIPT
  local data
  data=$(mktemp -d)
  build/meadow --headless --window --seed 7 --data "$data" --assets build/assets --script "$1" > /dev/null 2>&1 || true
  rm -rf "$data"
}
export -f record
ls "$rf/scripts" | xargs -P "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" -I{} bash -c "record '$rf/scripts/{}'"
# A win of every level, by the autoplayer (the lookahead player wins nearly every play).
[ -x build/tools/autoplay/autoplay ] || cmake --build build --target autoplay -j "${MEADOW_JOBS:-2}"
build/tools/autoplay/autoplay --levels 1-114 --plays 3 --policy lookahead --seed 1 \
  --threads "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" --replays "$rf/all-wins" --keep wins > /dev/null 2>&1 || true
for level in $(seq 1 114); do
  f=$(ls "$rf/all-wins/level$level-play"*-won.replay 2>/dev/null | head -n 1 || true)
  [ -n "$f" ] && cp "$f" "$rf/wins/level-$level.replay"
done
rm -rf "$rf/all-wins"
rm -f "$rf/scripts"/*
for kind in window wins; do
  ls "$rf/$kind" | sort -t- -k2 -n | split -l 12 - "$rf/scripts/$kind-"
  for s in "$rf/scripts/$kind-"*; do sed -i "s#^#replay $rf/$kind/#" "$s"; done
done
ls "$rf/scripts" | xargs -P "${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}" -I{} bash -c \
  "play build/meadow '$rf/scripts/{}' '$rf/native/{}.json'; play '$qemu -L / $dir/meadow' '$rf/scripts/{}' '$rf/target/{}.json'"
files_same=0 files_differ=0
for s in "$rf"/scripts/*; do
  n=$(basename "$s")
  if cmp -s "$rf/native/$n.json" "$rf/target/$n.json" && cmp -s "$rf/native/$n.json.status" "$rf/target/$n.json.status"; then
    files_same=$((files_same + 1))
  else
    files_differ=$((files_differ + 1))
    echo "differs: $n (diff $rf/native/$n.json $rf/target/$n.json)"
  fi
done
window_files=$(ls "$rf/window" | wc -l)
win_files=$(ls "$rf/wins" | wc -l)
replayed=$(cat "$rf"/target/*.json | grep -c '"replay":{' || true)
agreeing=$(cat "$rf"/target/*.json | grep -c '"same":true}}' || true)
moves=$(cat "$rf"/target/*.json | grep -c '^{"move":' || true)
sizes=$(cat "$rf"/wins/*.replay | wc -c)

passed=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -1 || true)
echo "== $name: ${passed:-no test summary}"
echo "== $name: replays: $same of $((same + differ)) scripts print the same as x86-64 ($lines JSON lines, $errors error lines), levels 1-114"
echo "== $name: replay files: $window_files recorded in the window build and $win_files wins; $agreeing of $replayed replayed on $name with the recording's board at every move ($moves moves); $files_same of $((files_same + files_differ)) scripts print the same as x86-64; the wins take $sizes bytes"
[ "$tests_ok" -eq 0 ] && [ "$differ" -eq 0 ] && [ "$same" -gt 0 ] && [ "$files_differ" -eq 0 ] &&
  [ "$replayed" -gt 0 ] && [ "$agreeing" -eq "$replayed" ] && [ "$replayed" -eq $((window_files + win_files)) ]
