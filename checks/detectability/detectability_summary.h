#pragma once

#include "checks/detectability/detectability.h"

namespace nocturo {

// The figures of one detectability run, for callers that want more than the report's text.
struct TDetSummary {
  bool Computed = false;  // the run got to its answers
  TDetOutcome Outcome;
};

}  // namespace nocturo
