#pragma once

#include <string>

namespace nocturo {

// The text shown for a failed file operation. Only "Access denied" is relied on by the writers.
std::string FileErrorText(int Error);

}  // namespace nocturo
