# Cross build for 64-bit Windows with mingw-w64 on Debian; programs run under
# Wine. The compiler's run-time DLLs (libstdc++, libgcc, winpthread) are
# shared with Qt, so they are shipped beside the program.
#
#   cmake -G Ninja -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DCMAKE_PREFIX_PATH=$HOME/.cache/skyquill/windows-sdk-6.4.2

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_prefix x86_64-w64-mingw32)

# The -posix compilers: the win32 thread model lacks std::mutex and
# std::thread, which Qt and GoogleTest need.
set(CMAKE_C_COMPILER ${_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_prefix}-windres)

# Packages are searched in the mingw root and in every prefix the caller
# names (the Windows Qt SDK), never in the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_prefix} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
