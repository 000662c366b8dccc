#!/usr/bin/env bash
# Builds the game for ARM Linux with Debian's cross toolchain, runs every test
# that needs neither a window nor a JVM under qemu-user, and replays runner
# scripts that play every level on the target, comparing what they print byte
# for byte with the x86-64 build's build/meadow.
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
replays_ok=0
scripts/replays.sh "$dir/replays" "$name" "$qemu -L / $dir/meadow" || replays_ok=1

passed=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -1 || true)
echo "== $name: ${passed:-no test summary}"
[ "$tests_ok" -eq 0 ] && [ "$replays_ok" -eq 0 ]
