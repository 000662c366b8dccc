#!/usr/bin/env bash
# Configures and builds into a build directory (default build/).
# Usage: scripts/build.sh [build-dir] [extra cmake -D options ...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
jobs=${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build "$dir" -j "$jobs"
