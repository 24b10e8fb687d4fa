#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_trials.h"

namespace nocturo {

// The light curve's own statistic through one window.
struct TObservedWindow {
  double Statistic = 0;   // ADU: the largest mean outside less mean inside
  std::size_t Start = 0;  // the first window reaching it
  bool Any = false;       // false when no window could be measured
};

// Per window of Windows, the statistic of LightCurve detrended with the line Intercept +
// Slope · index: the same statistic as the trials'. A value that is not finite (allowed outside
// the baseline) is left out: the windows holding it are skipped and it counts in no outside
// mean. A window whose statistic the sums cannot give (values so large that they overflow) is
// skipped too.
std::vector<TObservedWindow> ObservedStatistics(std::span<const double> LightCurve,
                                                double Intercept, double Slope,
                                                std::span<const std::size_t> Windows);

// The share of the noise-only trials ranked with the light curve whose smallest p-value over
// the windows is at most the light curve's own, (k + 1) / (T + 1): its p-value adjusted for
// every window looked at, exact on the trials where the ranked tails hold the trials it needs,
// else the Bonferroni bound (then above the tails' share, which is a tenth of the trials).
// Observed: per window, the light curve's statistic in σ (-∞ for none).
double AdjustedPValue(const TNoiseTails& Tails, std::span<const double> Observed,
                      std::size_t Trials);

// Ranges less the indices Cut.First … Cut.Last.
std::vector<TDetRange> RangesWithout(std::span<const TDetRange> Ranges, TDetRange Cut);

// The most significant dip among Rows (their observed figures set): the smallest p-value, among
// equal ones the largest statistic over τ.
TDetObservedDip MostSignificantDip(const std::vector<TDetDurationResult>& Rows,
                                   std::span<const TDetRange> Baseline, double BaselineMean,
                                   double PAdjusted);

}  // namespace nocturo
