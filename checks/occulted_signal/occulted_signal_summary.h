#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace nocturo {

// The figures of one run as numbers, for callers that want more than the report's text. Set by
// the check as it computes them; not-a-number where the run had nothing to compute from.
struct TCosSummary {
  bool Computed = false;  // the statistics were reached
  double MagDrop = std::numeric_limits<double>::quiet_NaN();
  std::size_t TotalFrames = 0;
  std::size_t ValidFrames = 0;
  std::size_t Anomalies = 0;
  double Mean = std::numeric_limits<double>::quiet_NaN();
  double StdDev = std::numeric_limits<double>::quiet_NaN();
  double Threshold2Sigma = std::numeric_limits<double>::quiet_NaN();
  double Threshold3Sigma = std::numeric_limits<double>::quiet_NaN();
  double Occulted = std::numeric_limits<double>::quiet_NaN();
  double DropSigma = std::numeric_limits<double>::quiet_NaN();
  std::string Conclusion;  // "Meaningful" or "Doubtful"
};

}  // namespace nocturo
