# Cross builds for ARM Linux with Debian's cross toolchains and multiarch
# libraries (scripts/cross-test.sh installs both). Pass -DMEADOW_CROSS_TRIPLE=
# aarch64-linux-gnu or arm-linux-gnueabihf. Test programs run under qemu-user
# with the machine's own root (-L /), where the multiarch loader and libraries
# of the target live.
set(CMAKE_SYSTEM_NAME Linux)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MEADOW_CROSS_TRIPLE)
if(NOT MEADOW_CROSS_TRIPLE)
  message(FATAL_ERROR "set MEADOW_CROSS_TRIPLE (aarch64-linux-gnu or arm-linux-gnueabihf)")
endif()
if(MEADOW_CROSS_TRIPLE STREQUAL "aarch64-linux-gnu")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(_meadow_qemu qemu-aarch64)
elseif(MEADOW_CROSS_TRIPLE STREQUAL "arm-linux-gnueabihf")
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
  set(_meadow_qemu qemu-arm)
else()
  message(FATAL_ERROR "no cross build for ${MEADOW_CROSS_TRIPLE}")
endif()
set(CMAKE_C_COMPILER ${MEADOW_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MEADOW_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${MEADOW_CROSS_TRIPLE})
set(CMAKE_CROSSCOMPILING_EMULATOR ${_meadow_qemu} -L /)
set(PKG_CONFIG_EXECUTABLE ${MEADOW_CROSS_TRIPLE}-pkg-config CACHE FILEPATH "pkg-config for the target")
# Libraries of the target only; the build machine's programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
