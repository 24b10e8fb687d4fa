# The WebAssembly build (emcmake): what it takes from the host, and how it is compiled.

# Failures are C++ exceptions: catching them is off by default in Emscripten.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The header-only libraries come from the host, each folder alone (adding /usr/include as a whole
# would bring glibc's headers in front of Emscripten's): nlohmann/json by its Find module, fast_float
# and {fmt} in common/.
include(${PROJECT_SOURCE_DIR}/cmake/windows/NocturoHostHeaders.cmake)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows)

# Random123 stops at a guard on the processor for any it was not tried on. Its Philox generator is
# integer arithmetic, exact in WebAssembly as anywhere: a copy of its headers lets WebAssembly by.
set(nocturo_random123 ${CMAKE_BINARY_DIR}/random123)
if(NOT EXISTS ${nocturo_random123}/Random123/philox.h)
  file(COPY /usr/include/Random123 DESTINATION ${nocturo_random123})
  set(guard_file ${nocturo_random123}/Random123/features/gccfeatures.h)
  file(READ ${guard_file} guard_text)
  string(REPLACE "#if !defined(__x86_64__) && !defined(__i386__)"
                 "#if !defined(__wasm__) && !defined(__x86_64__) && !defined(__i386__)"
                 guard_text "${guard_text}")
  file(WRITE ${guard_file} "${guard_text}")
endif()
set(NOCTURO_RANDOM123_INCLUDE_DIR ${nocturo_random123} CACHE PATH "")

# What the C++ library of this Emscripten lacks of C++20 (<stop_token>, std::bit_cast,
# std::make_unique_for_overwrite), in the few lines the core uses of it.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
