# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix, POSIX thread model):
#
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-mingw
#
# The root CMakeLists.txt links d88cut with -static under MinGW, so the .exe
# carries libstdc++, libgcc and winpthread and needs only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(D88CUT_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${D88CUT_MINGW_TRIPLET}-gcc-posix ${D88CUT_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${D88CUT_MINGW_TRIPLET}-g++-posix ${D88CUT_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${D88CUT_MINGW_TRIPLET}-windres)
find_program(CMAKE_AR NAMES ${D88CUT_MINGW_TRIPLET}-ar)
find_program(CMAKE_RANLIB NAMES ${D88CUT_MINGW_TRIPLET}-ranlib)

# Headers and libraries come from the MinGW sysroot only; programs run
# during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${D88CUT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
