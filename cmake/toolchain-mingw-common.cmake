# What both Windows toolchains (toolchain-mingw64.cmake, toolchain-mingw32.cmake)
# share; they set CMAKE_SYSTEM_PROCESSOR and LANQUE_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

set(triple ${LANQUE_MINGW_TRIPLE})
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

# Only the mingw tree is searched for libraries and headers, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wide APIs only; one self-contained executable that needs no runtime DLLs.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${LANQUE_MINGW_LINKER_FLAGS}")
# Released programs carry no symbols: the static runtime's are most of a
# program's size, and the tests run the very files the package ships.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# The tests run under Wine.
find_program(LANQUE_WINE wine)
if(LANQUE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LANQUE_WINE})
endif()
