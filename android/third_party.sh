#!/usr/bin/env bash
# Fetches the pinned source releases of what the Android build needs besides the game
# (SDL2 with its Java sources, SDL2_ttf, SDL2_mixer, SQLite, libpng, pugixml, RapidJSON),
# checks every archive against its SHA-256, and builds the libraries with the NDK for
# each ABI into android/third_party/prefix/<abi>. The SDL libraries (shared, as SDL2's
# Android port loads them) are also copied to android/third_party/jniLibs/<abi> for the APK.
#
#   android/third_party.sh                 every ABI the app ships: arm64-v8a armeabi-v7a x86_64
#   android/third_party.sh x86_64          only these
#
# Needs ANDROID_HOME (or ANDROID_SDK_ROOT) with the SDK's ndk;28.2.13676358 (r28c) and
# cmake;3.22.1 installed (ANDROID_NDK_HOME overrides the NDK), and curl, tar, unzip and
# sha256sum (or shasum). Downloads are kept in third_party/downloads; a second run only
# builds what is missing. docs/android.md says more.
#
# Every library is linked for 16 KB pages (Android 15 devices with 16 KB pages load only
# such libraries, and Google Play asks for them): NDK r28 does so by default, and the flag
# below keeps it so with an older NDK.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$here/third_party
ndk_version=28.2.13676358
cmake_version=3.22.1
min_sdk=23
abis=("$@")
[ ${#abis[@]} -gt 0 ] || abis=(arm64-v8a armeabi-v7a x86_64)

# name | archive | url | sha256
sources=(
  "SDL2-2.32.10|SDL2-2.32.10.tar.gz|https://github.com/libsdl-org/SDL/releases/download/release-2.32.10/SDL2-2.32.10.tar.gz|5f5993c530f084535c65a6879e9b26ad441169b3e25d789d83287040a9ca5165"
  "SDL2_ttf-2.24.0|SDL2_ttf-2.24.0.tar.gz|https://github.com/libsdl-org/SDL_ttf/releases/download/release-2.24.0/SDL2_ttf-2.24.0.tar.gz|0b2bf1e7b6568adbdbc9bb924643f79d9dedafe061fa1ed687d1d9ac4e453bfd"
  "SDL2_mixer-2.8.1|SDL2_mixer-2.8.1.tar.gz|https://github.com/libsdl-org/SDL_mixer/releases/download/release-2.8.1/SDL2_mixer-2.8.1.tar.gz|cb760211b056bfe44f4a1e180cc7cb201137e4d1572f2002cc1be728efd22660"
  "sqlite-amalgamation-3460100|sqlite-amalgamation-3460100.zip|https://www.sqlite.org/2024/sqlite-amalgamation-3460100.zip|77823cb110929c2bcb0f5d48e4833b5c59a8a6e40cdea3936b99e199dbbe5784"
  "libpng-1.6.44|libpng-1.6.44.tar.xz|https://download.sourceforge.net/libpng/libpng-1.6.44.tar.xz|60c4da1d5b7f0aa8d158da48e8f8afa9773c1c8baa5d21974df61f1886b8ce8e"
  "pugixml-1.14|pugixml-1.14.tar.gz|https://github.com/zeux/pugixml/releases/download/v1.14/pugixml-1.14.tar.gz|2f10e276870c64b1db6809050a75e11a897a8d7456c4be5c6b2e35a11168a015"
  "rapidjson-24b5e7a8b27f42fa16b96fc70aade9106cf7102f|rapidjson-24b5e7a8.tar.gz|https://github.com/Tencent/rapidjson/archive/24b5e7a8b27f42fa16b96fc70aade9106cf7102f.tar.gz|2d2601a82d2d3b7e143a3c8d43ef616671391034bc46891a9816b79cf2d3e7a8"
)

fail() { echo "third_party.sh: $*" >&2; exit 1; }

sdk=${ANDROID_HOME:-${ANDROID_SDK_ROOT:-}}
ndk=${ANDROID_NDK_HOME:-${sdk:+$sdk/ndk/$ndk_version}}
[ -n "$ndk" ] && [ -f "$ndk/build/cmake/android.toolchain.cmake" ] ||
  fail "no NDK $ndk_version: set ANDROID_HOME (sdkmanager \"ndk;$ndk_version\") or ANDROID_NDK_HOME"
cmake_bin=cmake
ninja_bin=ninja
if [ -n "$sdk" ] && [ -x "$sdk/cmake/$cmake_version/bin/cmake" ]; then
  cmake_bin=$sdk/cmake/$cmake_version/bin/cmake
  ninja_bin=$sdk/cmake/$cmake_version/bin/ninja
fi
command -v "$cmake_bin" >/dev/null || fail "no cmake: sdkmanager \"cmake;$cmake_version\""
command -v "$ninja_bin" >/dev/null || fail "no ninja: sdkmanager \"cmake;$cmake_version\""
for tool in curl tar unzip; do command -v $tool >/dev/null || fail "no $tool on PATH"; done

sha256() {
  if command -v sha256sum >/dev/null; then sha256sum "$1" | cut -d' ' -f1; else shasum -a 256 "$1" | cut -d' ' -f1; fi
}

# ---- sources ------------------------------------------------------------------------------
mkdir -p "$top/downloads" "$top/src"
for entry in "${sources[@]}"; do
  IFS='|' read -r name archive url want <<<"$entry"
  file=$top/downloads/$archive
  if [ ! -f "$file" ]; then
    echo "== fetching $archive"
    curl -fL --retry 3 -o "$file.part" "$url"
    mv "$file.part" "$file"
  fi
  got=$(sha256 "$file")
  [ "$got" = "$want" ] || fail "$archive has SHA-256 $got, not the pinned $want; delete it to fetch it again"
  if [ ! -d "$top/src/$name" ]; then
    case $archive in
      *.zip) unzip -q "$file" -d "$top/src" ;;
      *) tar -xf "$file" -C "$top/src" ;;
    esac
  fi
done
src=$top/src
# SDL2_ttf builds FreeType from its release's external/ directory.
[ -f "$src/SDL2_ttf-2.24.0/external/freetype/CMakeLists.txt" ] ||
  fail "SDL2_ttf-2.24.0/external/freetype is empty: run its external/download.sh once"

# ---- one ABI ------------------------------------------------------------------------------
build_abi() {
  local abi=$1
  local prefix=$top/prefix/$abi work=$top/build/$abi
  local common=(
    -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja_bin"
    -DCMAKE_TOOLCHAIN_FILE="$ndk/build/cmake/android.toolchain.cmake"
    -DANDROID_ABI="$abi" -DANDROID_PLATFORM="android-$min_sdk" -DANDROID_STL=c++_shared
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DANDROID_SUPPORT_FLEXIBLE_PAGE_SIZES=ON
  )
  # name, source dir, options...
  one() {
    local name=$1 dir=$2
    shift 2
    [ -f "$work/$name.done" ] && return 0
    echo "== $abi: $name"
    "$cmake_bin" -S "$dir" -B "$work/$name" "${common[@]}" "$@"
    "$cmake_bin" --build "$work/$name"
    "$cmake_bin" --install "$work/$name"
    touch "$work/$name.done"
  }
  mkdir -p "$work"
  one SDL2 "$src/SDL2-2.32.10" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF
  one SDL2_ttf "$src/SDL2_ttf-2.24.0" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=ON -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
  # Only what the game plays: MP3 (minimp3, built in) and WAV.
  one SDL2_mixer "$src/SDL2_mixer-2.8.1" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_MP3=ON \
    -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_INSTALL=ON
  one sqlite3 "$here/cmake/sqlite3" -DSQLITE_SOURCE_DIR="$src/sqlite-amalgamation-3460100"
  one libpng "$src/libpng-1.6.44" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
  one pugixml "$src/pugixml-1.14" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF -DPUGIXML_INSTALL=ON
  # Headers only.
  mkdir -p "$prefix/include"
  cp -R "$src/rapidjson-24b5e7a8b27f42fa16b96fc70aade9106cf7102f/include/rapidjson" "$prefix/include/"

  mkdir -p "$top/jniLibs/$abi"
  for lib in SDL2 SDL2_ttf SDL2_mixer; do
    [ -f "$prefix/lib/lib$lib.so" ] || fail "$abi: lib$lib.so was not built"
    cp "$prefix/lib/lib$lib.so" "$top/jniLibs/$abi/"
  done
}

for abi in "${abis[@]}"; do
  case $abi in
    arm64-v8a | armeabi-v7a | x86_64 | x86) build_abi "$abi" ;;
    *) fail "no ABI $abi (arm64-v8a, armeabi-v7a, x86_64)" ;;
  esac
done
echo "== done: $top/prefix/{$(IFS=,; echo "${abis[*]}")}"
echo "   SDL2's Java sources: $src/SDL2-2.32.10/android-project/app/src/main/java"
