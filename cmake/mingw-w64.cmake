# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour); the programs
# and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PADLINK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PADLINK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PADLINK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PADLINK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PADLINK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The .exe files carry their C++ runtime, so Wine needs no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs and tests built here run through Wine (ctest, gtest discovery).
find_program(PADLINK_WINE NAMES wine wine64)
if(PADLINK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PADLINK_WINE})
endif()
