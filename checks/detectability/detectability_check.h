#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_figure.h"
#include "checks/detectability/detectability_request.h"
#include "checks/detectability/detectability_summary.h"
#include "common/platform.h"
#include "common/state.h"

namespace nocturo {

// What a detectability run is asked beyond the magnitude drop, and what it keeps of its last run.
struct TDetModule {
  TDetRequest Request;
  TDetControl Control;   // progress and stop, for a caller that runs it on a thread of its own
  unsigned Threads = 0;  // 0: one per hardware thread; the results do not depend on it
  std::string DetReport;
  std::vector<std::string> Warnings;  // said beside the report too, as the report gives them
  TDetSummary Summary;
  TDetFigure Figure;
  bool KeepSummary = true;  // off: the summary is not kept after the report
  bool KeepFigure = true;   // off: nor is the figure a chart draws
};

// The results file of a run on CsvPath: the input without the ".csv" that ends it, then "_DET",
// the version and "_Results.csv".
std::string DetResultsFileName(std::string_view CsvPath, std::string_view Version);

// The time of one sample (one row) in seconds from the exact times of the kept rows and their
// frame numbers, FramesPerRow apart from row to row: the median of the readable intervals per
// row, rounded to the nanosecond the times are written in at most. Nothing when no two kept rows
// have readable times.
std::optional<double> MedianFrameSeconds(const std::vector<double>& Times,
                                         const std::vector<double>& Frames,
                                         double FramesPerRow = 1);

// The outcome's indices as Frames (the kept rows' frame numbers, one per light-curve value)
// numbers them.
TDetFrameNumbers DetFrameNumbers(const TDetOutcome& Outcome, const std::vector<double>& Frames);

// What the user is warned of beside the report, in frame numbers: a noise estimate whose interval
// crosses a line of the verdict, a baseline short for the longest window looked at, and a dip of
// the light curve that noise alone rarely makes lying inside the baseline.
std::vector<std::string> DetectabilityWarnings(const TDetOutcome& Outcome,
                                               const TDetFrameNumbers& Frames);

// Reads the light curve of CsvFileName as the occulted-signal check keeps it (signal minus
// background of object 1, rows with an anomaly left out), runs the detectability of an event of
// State.MagDrop and Module.Request, sets DetReport and Warnings and writes the results file beside
// the input.
// Throws TNocturoError for an input or a setting the run refuses (nothing written) and
// TDetCancelled when stopped (nothing written).
// With Module.Control.CheckOnly it stops before the trials and returns NotRun, writing nothing.
TCheckOutcome CheckDetectability(TNocturoState& State, IPlatform& Platform, TDetModule& Module);

}  // namespace nocturo
