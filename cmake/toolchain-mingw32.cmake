# Cross-building for 32-bit Windows (i686) with Debian's mingw-w64 (posix
# threads), for PCs that still run a 32-bit Windows.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake ...
# or simply scripts/build-windows --arch 32.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LANQUE_MINGW_TRIPLE i686-w64-mingw32)
# Several browser controls share one process: on 64-bit Windows a 32-bit
# program may then use 4 GB of addresses instead of 2.
set(LANQUE_MINGW_LINKER_FLAGS "-Wl,--large-address-aware")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
