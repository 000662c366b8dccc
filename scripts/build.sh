#!/usr/bin/env bash
# Configures and builds into a build directory (default build/).
# Usage: scripts/build.sh [build-dir] [--target NAME]... [extra cmake -D options ...]
# With --target only those targets (and what they need) are built; without, everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
targets=()
opts=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ] && [ $# -gt 1 ]; then
    targets+=(--target "$2")
    shift 2
  else
    opts+=("$1")
    shift
  fi
done
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${opts[@]+"${opts[@]}"}
elif [ ${#opts[@]} -gt 0 ]; then
  cmake -S . -B "$dir" "${opts[@]}"
fi
jobs=${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build "$dir" -j "$jobs" ${targets[@]+"${targets[@]}"}
