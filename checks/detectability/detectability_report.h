#pragma once

#include <string>

#include "checks/detectability/detectability.h"

namespace nocturo {

// The run's report in fixed pitch: lines joined by LF, none after the last; '.' is the decimal
// point whatever the locale. An empty answer reads "none".
std::string DetectabilityReport(const TDetOutcome& Outcome);

// The results file: a header row, one row per duration, then the answers as label,value rows;
// every row ends with CR LF. Numbers at 15 significant digits, "none" for an empty answer.
std::string DetectabilityResultsCsv(const TDetOutcome& Outcome);

// The relative standard error of τ that Trials noise-only trials give at FalseAlarm, for a
// statistic of Gaussian tail: √(α(1 - α)/T) / (z φ(z)), z the (1 - α) quantile of N(0, 1).
double ThresholdRelativeError(double FalseAlarm, std::size_t Trials);

}  // namespace nocturo
