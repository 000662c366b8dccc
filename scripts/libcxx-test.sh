#!/usr/bin/env bash
# Builds the game the way the NDK's toolchain compiles it: clang 19 with LLVM's
# libc++ and lld (the versions of NDK r28), with the C++ libraries the game and
# its tests link (pugixml, GoogleTest) built from Debian's sources against
# libc++ too. Then runs the tests of that build, and replays every level on it,
# comparing what it prints byte for byte with the GCC build's build/meadow:
# the game must play the same on either C++ library.
#   scripts/libcxx-test.sh
# Builds into build-libcxx/ (its own pugixml and GoogleTest in build-libcxx/deps/);
# needs the native build in build/ for the generated assets and the reference
# replays (made when missing). Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
dir=build-libcxx
deps=$top/$dir/deps
prefix=$deps/prefix
jobs=${MEADOW_JOBS:-$(nproc 2>/dev/null || echo 2)}

scripts/deps.sh clang-19 lld-19 libc++-19-dev libc++abi-19-dev
cc=clang-19 cxx=clang++-19
cxx_flags="-stdlib=libc++"
link_flags="-stdlib=libc++ -fuse-ld=lld"
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx
        "-DCMAKE_CXX_FLAGS=$cxx_flags" "-DCMAKE_EXE_LINKER_FLAGS=$link_flags"
        "-DCMAKE_SHARED_LINKER_FLAGS=$link_flags" "-DCMAKE_MODULE_LINKER_FLAGS=$link_flags"
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

# ---- the native build: assets and reference replays ------------------------
if [ ! -x build/meadow ] || [ ! -f build/assets/MainGame.plist ]; then
  scripts/build.sh build
fi

# ---- C++ libraries against libc++ ---------------------------------------------
mkdir -p "$deps"
# pugixml: Debian ships only a GCC-built library, so its source package (the
# same release) is fetched through apt with a list of its own: the machine's
# apt set-up is left as it is.
if [ ! -f "$prefix/lib/libpugixml.a" ]; then
  apt_dir=$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" > "$apt_dir/sources.list"
  apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
  version=$(dpkg-query -W -f='${source:Upstream-Version}' libpugixml-dev:"$(dpkg --print-architecture)")
  for attempt in 1 2 3; do
    if apt-get -q "${apt_opts[@]}" update && (cd "$deps/src" && apt-get -q "${apt_opts[@]}" source --download-only "pugixml=$(dpkg-query -W -f='${source:Version}' libpugixml-dev:"$(dpkg --print-architecture)")"); then
      break
    fi
    [ "$attempt" -eq 3 ] && { echo "error: could not fetch pugixml's source package" >&2; exit 1; }
    sleep 20
  done
  rm -rf "$deps/src/pugixml-$version"
  tar -xf "$deps/src/pugixml_$version.orig.tar.gz" -C "$deps/src"
  cmake -S "$deps/src/pugixml-$version" -B "$deps/build/pugixml" "${common[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
  cmake --build "$deps/build/pugixml" -j "$jobs"
  cmake --install "$deps/build/pugixml"
fi
# GoogleTest and GoogleMock from the source Debian ships for this.
if [ ! -f "$prefix/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$deps/build/googletest" "${common[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$deps/build/googletest" -j "$jobs"
  cmake --install "$deps/build/googletest"
fi

# RapidJSON (headers only): Debian's 1.1.0 defines an assignment to a const
# member that clang 19 refuses even unused; the Android build's later RapidJSON
# only declares it. A copy with that one line mended.
if [ ! -f "$prefix/include/rapidjson/document.h" ]; then
  mkdir -p "$prefix/include"
  rm -rf "$prefix/include/rapidjson"
  cp -R /usr/include/rapidjson "$prefix/include/"
  sed -i 's|GenericStringRef& operator=(const GenericStringRef& rhs) { s = rhs.s; length = rhs.length; }|GenericStringRef\& operator=(const GenericStringRef\& rhs);|' \
    "$prefix/include/rapidjson/document.h"
  grep -q 'GenericStringRef& operator=(const GenericStringRef& rhs);' "$prefix/include/rapidjson/document.h" ||
    { echo "error: RapidJSON's document.h is not the one this script knows how to mend" >&2; exit 1; }
fi

# ---- the game ------------------------------------------------------------------
# pugixml's .pc in the prefix comes before the machine's own.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${common[@]}" -DCMAKE_PREFIX_PATH="$prefix" -DMEADOW_VALIDATE=ON \
    -DMEADOW_TOOLS=OFF -DMEADOW_BENCH=OFF
fi
# The tests find the generated art in the build directory.
ln -sfn "$top/build/assets" "$dir/assets"
cmake --build "$dir" -j "$jobs"
# Nothing of GCC's C++ library may end up in what the NDK would build.
for bin in "$dir/libmain.so" "$dir/meadow"; do
  if readelf -dW "$bin" | grep -q 'libstdc++'; then
    echo "error: $bin links GCC's C++ library" >&2
    exit 1
  fi
done

echo "== libc++: tests"
tests_ok=0
(cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.log" || tests_ok=1

echo "== libc++: replays against the GCC build"
replays_ok=0
scripts/replays.sh "$dir/replays" libc++ "$dir/meadow" || replays_ok=1

passed=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -1 || true)
echo "== libc++: ${passed:-no test summary}"
[ "$tests_ok" -eq 0 ] && [ "$replays_ok" -eq 0 ]
