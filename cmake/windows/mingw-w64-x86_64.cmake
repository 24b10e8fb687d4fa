# Cross-builds the core, nocturo-cli and their tests for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix: its std::thread and std::mutex are those of winpthreads).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake
# scripts/build-windows.sh does this and more.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked: the program needs no DLL beside it but Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The header-only libraries and GoogleTest come from the host (cmake/windows/Find*.cmake).
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

# The tests run under wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)

# Random123 is found by its folder (checks/detectability); the host's, alone (NocturoHostHeaders).
set(nocturo_host_headers ${CMAKE_BINARY_DIR}/host-headers)
if(NOT EXISTS ${nocturo_host_headers}/Random123)
  file(MAKE_DIRECTORY ${nocturo_host_headers})
  file(CREATE_LINK /usr/include/Random123 ${nocturo_host_headers}/Random123 SYMBOLIC)
endif()
set(NOCTURO_RANDOM123_INCLUDE_DIR ${nocturo_host_headers} CACHE PATH "")
