#pragma once

#include <string>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_request.h"

namespace nocturo {

// The outcome's light-curve indices as the file numbers its frames: the kept rows' frame numbers.
struct TDetFrameNumbers {
  std::vector<TDetFrameRange> Baseline;  // the baseline's ranges
  TDetFrameRange Observed;               // the window of the most significant dip
  // The baseline without that window, as --baseline would take it (empty: the dip lies outside
  // the baseline, or nothing would be left).
  std::vector<TDetFrameRange> BaselineWithout;
};

// The figures of one detectability run, for callers that want more than the report's text.
struct TDetSummary {
  bool Computed = false;  // the run got to its answers
  TDetOutcome Outcome;
  TDetFrameNumbers Frames;
  std::vector<std::string> Warnings;  // as the report gives them, in order
};

}  // namespace nocturo
