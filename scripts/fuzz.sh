#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp) with clang into build-fuzz/ and runs
# each one for a bounded time.
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]
#   seconds default to $FUZZ_SECONDS or 60; with no targets, every executable in
#   build-fuzz/fuzz/ runs.
# Seeds come from tests/fixtures/fuzz/<target>/ (every target has some: one
# without is an error), a dictionary from fuzz/<target>.dict. The growing corpus stays in
# build-fuzz/corpus/<target>/, crash and timeout inputs in build-fuzz/artifacts/.
# Exits non-zero when any target found a problem.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
[ $# -gt 0 ] && shift
case "$seconds" in
  ''|*[!0-9]*) echo "error: seconds must be a whole number, got '$seconds'" >&2; exit 2 ;;
esac

dir=build-fuzz
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMEADOW_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMEADOW_BENCH=OFF
else
  cmake -S . -B "$dir" >/dev/null
fi

sources=(fuzz/*.cpp)
if [ ! -e "${sources[0]}" ]; then
  echo "no fuzz targets in fuzz/"
  exit 0
fi
targets=()
for src in "${sources[@]}"; do targets+=("$(basename "$src" .cpp)"); done
jobs=${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

if [ $# -gt 0 ]; then
  run=("$@")
else
  run=()
  for exe in "$dir"/fuzz/*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    name=$(basename "$exe")
    # A binary whose source has gone is left over from an older build.
    if [ ! -f "fuzz/$name.cpp" ]; then
      echo "skipping $name: fuzz/$name.cpp no longer exists"
      continue
    fi
    run+=("$name")
  done
fi

mkdir -p "$dir/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
ubsan_default="halt_on_error=1:print_stacktrace=1"
[ -f fuzz/ubsan-suppressions.txt ] && ubsan_default="$ubsan_default:suppressions=$PWD/fuzz/ubsan-suppressions.txt"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-$ubsan_default}

failed=()
for name in "${run[@]}"; do
  exe="$dir/fuzz/$name"
  if [ ! -x "$exe" ]; then
    echo "error: no fuzz target '$name' in $dir/fuzz/" >&2
    failed+=("$name")
    continue
  fi
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  extra=()
  seeds="tests/fixtures/fuzz/$name"
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "error: $name has no seeds in $seeds/" >&2
    failed+=("$name")
    continue
  fi
  extra+=("$seeds")
  echo "== $name: $(ls "$seeds" | wc -l) seeds in $seeds/"
  [ -f "fuzz/$name.dict" ] && extra+=("-dict=fuzz/$name.dict")
  echo "== $name: ${seconds}s"
  if ! "$exe" "$corpus" "${extra[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/artifacts/$name-" -print_final_stats=1 2>"$dir/$name.log"; then
    failed+=("$name")
    tail -n 40 "$dir/$name.log" >&2
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$dir/$name.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $dir/artifacts/, logs in $dir/*.log)" >&2
  exit 1
fi
echo "fuzzing: ${#run[@]} target(s) ran ${seconds}s each without a crash"
