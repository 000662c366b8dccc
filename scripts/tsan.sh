#!/usr/bin/env bash
# The game's threads under ThreadSanitizer. The texture loader decodes on a
# thread of its own while the main thread changes scenes, drops the layers that
# asked for a load and, on a language change, replaces the search paths the
# loader looks files up in: a race there shows only now and then, as a crash in
# a later frame. This builds the engine's tests and the drawing tests with
# -fsanitize=thread into build-tsan/ (the generated assets come from build/),
# runs the cases that start the loader, and draws two languages' galleries,
# which load and change screens at once. Any race report fails the run.
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
jobs=${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}

scripts/deps.sh libtsan2
if [ ! -x build/meadow ] || [ ! -f build/assets/MainGame.plist ]; then
  scripts/build.sh build
fi

flags="-fsanitize=thread -g"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" \
  -DMEADOW_BENCH=OFF -DMEADOW_JVM_TESTS=OFF >/dev/null
ninja -C "$dir" -j "$jobs" engine_tests sdl_tests
# The drawing tests read the art from the build directory's assets: the native build's.
[ -e "$dir/assets" ] || ln -s ../build/assets "$dir/assets"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
echo "== tsan: the loader and the caches"
"$dir/engine_tests" --gtest_filter='*Async*:*TextureCache*:*ResourceCache*:FileUtils*'
echo "== tsan: two languages' galleries"
status=0
shapes=(ja_9x16 de_3x4)
pids=()
for shape in "${shapes[@]}"; do
  "$dir/sdl_tests" "--gtest_filter=EveryLanguage/GalleryInLanguage.EveryScreenPassesTheLayoutCheck/$shape" \
    >"$dir/gallery-$shape.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "== tsan: the gallery in ${shapes[$i]} failed ($dir/gallery-${shapes[$i]}.log):"
    grep -A40 -m1 -E 'WARNING: ThreadSanitizer|FAILED' "$dir/gallery-${shapes[$i]}.log" || true
  fi
done
[ $status -eq 0 ] && echo "== tsan: no race reported"
exit $status
