#pragma once

#include <cstddef>
#include <string>

namespace nocturo::bench {

// Reads a Tangra file whole and cuts each data row into fields: the baseline the checks are
// measured against. Returns the number of fields, so that nothing is optimised away.
std::size_t ReadAndSplit(const std::string& Path);
// The same for a PyMovie file: every row after its column line.
std::size_t PyMovieReadAndSplit(const std::string& Path);

}  // namespace nocturo::bench
