# Included right after project(Meadow) in the Android build (app/build.gradle passes it as
# CMAKE_PROJECT_Meadow_INCLUDE): the game's CMakeLists then finds its libraries as it does
# on Linux (find_package, pkg-config), but only in what android/third_party.sh built for
# this ABI, and never anything of the build machine's own.
if(NOT ANDROID)
  message(FATAL_ERROR "android/cmake/ThirdParty.cmake is for the NDK's toolchain only")
endif()
if(NOT MEADOW_THIRD_PARTY)
  set(MEADOW_THIRD_PARTY "${CMAKE_CURRENT_LIST_DIR}/../third_party")
endif()
set(MEADOW_THIRD_PARTY_PREFIX "${MEADOW_THIRD_PARTY}/prefix/${ANDROID_ABI}")
if(NOT EXISTS "${MEADOW_THIRD_PARTY_PREFIX}/lib/libSDL2.so")
  message(FATAL_ERROR "No libraries for ${ANDROID_ABI} in ${MEADOW_THIRD_PARTY_PREFIX}: "
                      "run android/third_party.sh ${ANDROID_ABI} (docs/android.md)")
endif()

# find_path / find_library / find_package look below the NDK's sysroot (zlib, liblog,
# GLES) and below the prefix.
list(APPEND CMAKE_FIND_ROOT_PATH "${MEADOW_THIRD_PARTY_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${MEADOW_THIRD_PARTY_PREFIX}")

# pkg-config (the build machine's program) reads the prefix's .pc files and no others.
set(ENV{PKG_CONFIG_LIBDIR} "${MEADOW_THIRD_PARTY_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
