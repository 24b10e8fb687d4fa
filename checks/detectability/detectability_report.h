#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_summary.h"

namespace nocturo {

// What the report tells of the input and of the results file, beyond the run's outcome.
struct TDetReportInputs {
  std::string FileName;         // the input's file name; none: no input line
  std::string Aperture;         // the PyMovie aperture read; empty: object 1 of a Tangra export
  std::size_t RowsLeftOut = 0;  // data rows set aside for an anomaly
  bool FrameTimeGiven = false;  // typed by the user rather than read from the times
  bool FieldRows = false;       // a field-mode file: each row, one sample, is a field
  // The outcome's indices as the file numbers its frames; none: the light curve's indices.
  std::optional<TDetFrameNumbers> Frames;
  std::vector<std::string> Warnings;       // shown after the answers, each on lines of its own
  std::optional<std::string> ResultsFile;  // the results file, when the run wrote one or tried
  bool Saved = false;                      // and whether it was written
};

// The run's report in fixed pitch: lines joined by LF, none after the last; '.' is the decimal
// point whatever the locale. An empty answer reads "none".
std::string DetectabilityReport(const TDetOutcome& Outcome, const TDetReportInputs& Inputs = {});

// The results file: a header row, one row per duration (the light curve's own statistic, its
// p-value and whether the row is the prediction's last), then the answers and the run's settings
// (target, magnitude drop, predicted duration, baseline, false-alarm rate, trials, seed, frame
// time) as label,value rows, then the noise estimate's interval, the light curve's most
// significant dip and the warnings, each a row of its own. Every row ends with CR LF. Numbers at
// 15 significant digits, "none" for an empty answer; the baseline's ranges are joined by "; ".
std::string DetectabilityResultsCsv(const TDetOutcome& Outcome,
                                    const TDetReportInputs& Inputs = {});

// The baseline's ranges in the file's frame numbers when the inputs have them, else in indices.
std::vector<TDetFrameRange> BaselineFrameRanges(const TDetOutcome& Outcome,
                                                const TDetReportInputs& Inputs);
// "FIRST to LAST" per range, joined by Separator.
std::string FrameRangesText(const std::vector<TDetFrameRange>& Ranges, std::string_view Separator);

// Seconds as a decimal of at least three places and as many more (up to six) as the value needs
// to keep its digits: 0.040, 0.1801, 0.660 (not 0.6599999999999999).
std::string DurationText(double Seconds);

// A p-value to two significant digits, at least four places: 0.0312, 0.000020.
std::string PValueText(double PValue);

// Ranges as --baseline and the dialog's box take them: "2-160,167-240".
std::string BaselineOptionText(const std::vector<TDetFrameRange>& Ranges);

// Whether the noise estimate's interval of P at the prediction crosses 0.5 or 0.9, a line between
// two verdicts; never when no bootstrap refit was made.
bool NoiseIntervalCrossesVerdict(const TDetOutcome& Outcome);
// That interval to two places, "0.41-0.93".
std::string NoiseIntervalText(const TDetOutcome& Outcome);

// The relative standard error of τ that Trials noise-only trials give at FalseAlarm, for a
// statistic of Gaussian tail: √(α(1 - α)/T) / (z φ(z)), z the (1 - α) quantile of N(0, 1).
double ThresholdRelativeError(double FalseAlarm, std::size_t Trials);

}  // namespace nocturo
