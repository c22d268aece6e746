# Cross build for 32-bit Windows with Debian's mingw-w64 (i686, win32 thread model):
#   cmake -S runtime/windows -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(BDDS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${BDDS_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${BDDS_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${BDDS_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${BDDS_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${BDDS_MINGW_PREFIX}-objdump)

# Headers and libraries come from the target's root only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BDDS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests built here run on the build machine under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
