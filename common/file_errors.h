#pragma once

#include <string>

namespace nocturo {

// The text shown for a failed file operation. Only "Access denied" is relied on by the writers.
std::string FileErrorText(int Error);

// The operating system's own text for an errno value that FileErrorText names no other way
// (file_errors_posix.cpp, file_errors_windows.cpp).
std::string SystemErrorText(int Error);

}  // namespace nocturo
