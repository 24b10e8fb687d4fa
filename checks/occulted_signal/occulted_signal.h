#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/occulted_signal/occulted_signal_figure.h"
#include "checks/occulted_signal/occulted_signal_summary.h"
#include "common/platform.h"
#include "common/state.h"
#include "common/statistics.h"

namespace nocturo {

// State the occulted-signal check keeps from one run to the next, for its report.
// The counters are full width: files of 65,536 lines and more never wrap.
struct TCosModule {
  std::string CosAnomalyLog;        // one line per refused value, each ended by LF, file order
  std::size_t CosAnomalyCount = 0;  // data rows set aside (once per row)
  std::size_t CosTotalFrames = 0;   // data rows in the file
  std::size_t CosValidFrames = 0;   // data rows whose difference was kept
  std::string CosInputFileName;     // the input's file name, without its folder

  // The latest run as numbers and as chart series.
  TCosSummary Summary;
  TCosFigure Figure;
  bool KeepFigure = true;  // off for runs that draw no chart
  // Off: the run leaves Summary empty (not Computed) and skips the work only it needs.
  bool KeepSummary = true;

  // Called once the side file's text is ready, before the run writes the side file and the
  // results file, which other runs write too: a caller running several at once keeps those
  // writes in order here.
  std::function<void()> BeforeSharedFiles;
};

// The time and the frame number of each row whose difference was kept, in the same order.
struct TCosKeptRows {
  std::vector<double> Times;   // exact seconds of the day; not-a-number where unreadable
  std::vector<double> Frames;  // as the figure numbers them (see NextFigureFrame)
  // The frame numbers from one row to the next: 0.5 in a field-mode PyMovie file, whose rows are
  // fields (n.00, n.50), 1 otherwise.
  double FramesPerRow = 1;
};

// Name of the side file written into the current working directory by every run.
inline constexpr std::string_view kCosSideFileName = "Contenu_tSmB.txt";
// Name of the cumulative results file, one per folder of inputs.
inline constexpr std::string_view kCosResultsFileName = "_CheckOccultSignal_Results.csv";

// Signal minus background of object 1 for every data row of CsvFileName that has both values,
// in file order; rows where either is refused are logged as anomalies. Sets the counters and the
// log of Module and, when it keeps one, its figure; writes nothing. KeptRows, when given, receives
// the time and frame number of each kept row. Throws TNocturoError when the input cannot be read.
TArrayOfDouble CollectSignalDifferences(const TNocturoState& State, TCosModule& Module,
                                        TCosKeptRows* KeptRows = nullptr);

// Signal minus background of object 1 for every data row of CsvFileName that has both values;
// rows where either is refused are logged as anomalies. Sets the counters and the log of Module
// and writes the side file. Throws TNocturoError when the input cannot be read or the side file
// cannot be written.
TArrayOfDouble ReadSignalDifferences(const TNocturoState& State, TCosModule& Module);

// Writes the differences, their count and their mean to the side file, replacing it. BeforeWrite,
// when set, is called with the text ready, just before the file is replaced.
void SaveDifferences(const TArrayOfDouble& Differences, const TNocturoState& State,
                     const std::function<void()>& BeforeWrite = {});

// The results file beside CsvPath; sets CosInputFileName to the file name of CsvPath.
std::string BuildCosResultsPath(std::string_view CsvPath, TCosModule& Module);

// GroupedNumber with one decimal, every blank then turned into ','.
std::string ReportNumber(double Value, std::string_view ThousandSeparator);

// Runs the occulted-signal check on CsvFileName with MagDrop; sets CosReport and, when the file
// had no anomaly and the results row was written, ResultsFileName.
TCheckOutcome CheckOccultedSignal(TNocturoState& State, IPlatform& Platform, TCosModule& Module);

}  // namespace nocturo
