#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "common/statistics.h"

namespace nocturo {

// A pulse shorter than this many frames makes an attempt fail.
inline constexpr std::size_t kMinPulseFrames = 3;

// The values of ranks First to Last (from 0; Last below Values.size()) of Values sorted ascending
// with not-a-number values first, in that order. Found without sorting all of Values: a sample
// brackets the ranks, one pass keeps the values between the brackets, and only those are sorted.
TArrayOfDouble ValuesOfRanks(const TArrayOfDouble& Values, std::size_t First, std::size_t Last);

// Whether the attempt with Threshold succeeds, by one pass over Values (see below).
bool AttemptSucceeds(const TArrayOfDouble& Values, double Threshold);

// The first of Thresholds (in their order) whose attempt succeeds over the LED's Values, or
// nothing. An attempt lights the rows whose Value is above its threshold, all rows but the last;
// its pulses are the maximal runs of lit rows; it succeeds when there are at least three and
// every pulse but the first and the last is at least kMinPulseFrames long.
//
// All thresholds are decided in one sweep over the different thresholds, from the highest down:
// each row lights when the sweep passes below it, so runs only grow and merge, and the count of
// runs and of short runs is kept up to date in constant time per row.
std::optional<std::size_t> FirstSuccessfulAttempt(const TArrayOfDouble& Values,
                                                  const std::vector<double>& Thresholds);

}  // namespace nocturo
