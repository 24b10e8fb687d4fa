#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "checks/detectability/detectability.h"

namespace nocturo {

// What the report tells of the input and of the results file, beyond the run's outcome.
struct TDetReportInputs {
  std::string FileName;         // the input's file name; none: no input line
  std::string Aperture;         // the PyMovie aperture read; empty: object 1 of a Tangra export
  std::size_t RowsLeftOut = 0;  // data rows set aside for an anomaly
  bool FrameTimeGiven = false;  // typed by the user rather than read from the times
  bool FieldRows = false;       // a field-mode file: each row, one sample, is a field
  // "FIRST to LAST" per range in the file's frame numbers, joined by ", "; empty: indices.
  std::string BaselineFrames;
  std::optional<std::string> ResultsFile;  // the results file, when the run wrote one or tried
  bool Saved = false;                      // and whether it was written
};

// The run's report in fixed pitch: lines joined by LF, none after the last; '.' is the decimal
// point whatever the locale. An empty answer reads "none".
std::string DetectabilityReport(const TDetOutcome& Outcome, const TDetReportInputs& Inputs = {});

// The results file: a header row, one row per duration, then the answers and the run's settings
// (target, magnitude drop, predicted duration, baseline, false-alarm rate, trials, seed, frame
// time) as label,value rows; every row ends with CR LF. Numbers at 15 significant digits, "none"
// for an empty answer.
std::string DetectabilityResultsCsv(const TDetOutcome& Outcome,
                                    const TDetReportInputs& Inputs = {});

// The relative standard error of τ that Trials noise-only trials give at FalseAlarm, for a
// statistic of Gaussian tail: √(α(1 - α)/T) / (z φ(z)), z the (1 - α) quantile of N(0, 1).
double ThresholdRelativeError(double FalseAlarm, std::size_t Trials);

}  // namespace nocturo
