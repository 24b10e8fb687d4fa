#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "checks/acquisition_delay/threshold_search.h"
#include "common/statistics.h"

namespace nocturo::test {

// The threshold search read plainly, to hold the one-sweep search against: every attempt lights
// its rows afresh (the last row never counts) and succeeds with three runs or more whose inner
// runs are all long enough.
inline std::optional<std::size_t> EveryAttempt(const TArrayOfDouble& Values,
                                               const std::vector<double>& Thresholds) {
  for (std::size_t Attempt = 0; Attempt < Thresholds.size(); ++Attempt) {
    std::vector<std::size_t> Runs;
    std::size_t Length = 0;
    for (std::size_t Row = 0; Row + 1 < Values.size(); ++Row) {
      if (Values[Row] > Thresholds[Attempt]) {
        ++Length;
      } else if (Length > 0) {
        Runs.push_back(Length);
        Length = 0;
      }
    }
    if (Length > 0) Runs.push_back(Length);
    if (Runs.size() >= 3 && std::all_of(Runs.begin() + 1, Runs.end() - 1,
                                        [](std::size_t L) { return L >= kMinPulseFrames; }))
      return Attempt;
  }
  return std::nullopt;
}

}  // namespace nocturo::test
