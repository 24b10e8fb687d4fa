#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_files.h"

namespace nocturo {

// True when Path leads to the same file as one of Others.
bool IsSameFileAsAny(const std::string& Path, const std::vector<std::string>& Others);

// File made absolute and without "." or ".." (File itself when it cannot be); links are kept.
std::string AbsolutePath(const std::string& File);

// The refusal of the runner's own output Option ("--summary", "--chart") at Path, a file a run
// reads or writes.
std::string OverwriteRefusal(std::string_view Option, const std::string& Path);

}  // namespace nocturo
