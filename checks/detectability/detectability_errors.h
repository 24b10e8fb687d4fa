#pragma once

#include "common/nocturo_error.h"

namespace nocturo {

// A run ended by its caller's stop request before it finished; it leaves no outcome.
class TDetCancelled : public TNocturoError {
 public:
  TDetCancelled() : TNocturoError("The detectability run was cancelled.") {}
};

}  // namespace nocturo
