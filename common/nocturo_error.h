#pragma once

#include <stdexcept>
#include <string>

namespace nocturo {

// A failure that ends the running click (window) or the run (runner); its text is shown as is.
class TNocturoError : public std::runtime_error {
 public:
  explicit TNocturoError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace nocturo
