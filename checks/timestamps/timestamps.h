#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/timestamps/frames_lost.h"
#include "checks/timestamps/timestamps_figure.h"
#include "checks/timestamps/timestamps_summary.h"
#include "common/platform.h"
#include "common/state.h"
#include "common/statistics.h"
#include "common/text_lines.h"

namespace nocturo {

// The state of one run of the timestamp check: created empty when the check starts, discarded
// when it ends. Counters are full width, so files of 65,536 lines and more never wrap.
struct TCtsRun {
  TTextLines CtsCsvLines;          // the whole input file
  std::size_t CtsLineCount = 0;    // lines in CtsCsvLines
  std::size_t CtsTotalFrames = 0;  // data rows: the lines after the column header
  double CtsReferenceTime = 0;     // seconds of the last row whose time could be read
  bool CtsSeriesStarted = false;   // a readable row has set CtsReferenceTime
  TArrayOfDouble CtsDeltaTimes;    // the intervals in milliseconds, in row order
  std::size_t CtsStatsFrames = 0;  // values in CtsDeltaTimes
  std::size_t CtsJitterCount = 0;
  std::size_t CtsDroppedCount = 0;
  std::size_t CtsAnomalyCount = 0;  // unreadable times after the first data row
  std::string CtsAnomalyLog;        // one entry per unreadable time, each ended by LF
  // The results-file text of every data row, each ended by CR LF, from CtsRowsFrom on; the walk
  // leaves room before them for the lines above the rows.
  std::string CtsRowTexts;
  std::size_t CtsRowsFrom = 0;
  TCtsFigure* Figure = nullptr;  // the chart series to fill as the rows are walked, if any
  double FigureFrame = -1;       // frame number of the latest row, as the chart places it
  std::vector<TCtsDroppedFrame> CtsDroppedFrames;  // the "Dropped" rows, in row order
  bool KeepDroppedFrames = true;  // off when no summary is kept: CtsDroppedFrames stays empty
  // Off when neither a summary nor a figure is kept: the frame numbers are then not read for it.
  bool CountFramesLost = true;
  TFramesLost CtsFramesLost;
  std::size_t CtsBadStamps = 0;  // intervals of 0 ms or less
  // The header line naming the video, for the results file: a PyMovie file's "# source:" line;
  // none for a Tangra export, whose line 2 it is.
  std::optional<std::string_view> CtsVideoLine;
};

// A data row whose time is read already, as the walk of a PyMovie file reads its exact times.
struct TCtsTimedRow {
  std::string_view Frame;  // the frame and time texts as written
  std::string_view Time;
  double FigureFrame = 0;  // the frame number as the chart places it
  double Seconds = -1;     // its time in seconds; -1 when unreadable
  double DeltaTime = 0;    // milliseconds since the run's reference time (readable rows)
  // Read from its frame text; not-a-number when the text is none (or frames lost are not counted).
  double FrameNumber = std::numeric_limits<double>::quiet_NaN();
};

// What the timestamp check keeps of its latest run, owned by the window or the runner.
struct TCtsModule {
  // Said beside the report when the intervals are far from the exposure typed; empty otherwise.
  std::string ExposureWarning;
  TCtsSummary Summary;
  TCtsFigure Figure;
  bool KeepFigure = true;  // off for runs that draw no chart
  // Off: the run leaves Summary empty (not Computed) and skips the work only it needs.
  bool KeepSummary = true;
};

// A warning when the median of the intervals lies more than half the exposure away from it (a
// mistyped exposure labels every frame), naming the median to one decimal; empty otherwise and
// when there is no interval.
std::string ExposureWarning(double ExposureMs, const TArrayOfDouble& DeltaTimes);

// How an interval compares with the exposure.
enum class TCtsLabel { None, Jitter, Dropped };

// "Dropped" when |Deviation| reaches the exposure, otherwise "Jitter" beyond 5 ms, where
// Deviation = ExposureMs - DeltaTime.
TCtsLabel CtsLabelOf(double ExposureMs, double DeltaTime);

// Handles one data row after the first: its time, interval, deviation and label, the counters
// and the anomaly log. Adds the row's results-file text to CtsRowTexts and returns it (a view
// into the run, valid until the run changes). A readable row met before any other readable one
// starts the series instead, like a readable first row.
std::string_view ClassifyFrame(const TNocturoState& State, TCtsRun& Run, std::string_view Row,
                               double PreviousReferenceTime);

// ClassifyFrame for a row whose time is read already.
std::string_view ClassifyTimedFrame(const TNocturoState& State, TCtsRun& Run,
                                    const TCtsTimedRow& Row);

// Readies the run for TotalFrames data rows (at least 1) and takes the first: an unreadable time
// is logged as "Frame FirstName Error Time(UT)", a readable one starts the series.
void StartCtsRows(const TNocturoState& State, TCtsRun& Run, std::size_t TotalFrames,
                  const TCtsTimedRow& First, std::string_view FirstName);

// Walks the data rows of Run.CtsCsvLines (after FrameNoLine) into the finished run.
void WalkCtsSeries(const TNocturoState& State, TCtsRun& Run);

// Reads the PyMovie file CsvFileName into the run (its lines, the "# source:" line) and walks its
// rows as WalkCtsSeries walks a Tangra export's, with the file's exact times: an interval of
// 40.0000 ms is 40 ms, and a midnight adds a day. Frame and time texts go to the log and the
// results file as the rows write them. Returns the camera ("unknown" when the file names none).
// Throws TNocturoError when the file cannot be read or is refused.
std::string WalkPyMovieSeries(const TNocturoState& State, TCtsRun& Run);

// A count, followed by its share of StatsFrames as " (n%)" when it is above 0.
std::string CtsCountText(std::size_t Count, std::size_t StatsFrames);

// The results file beside the input: its name without any ".csv", then the version, the jitter
// text and the two counts.
std::string BuildCtsResultsPath(std::string_view CsvFileName, std::string_view VersionText,
                                std::string_view JitterText, std::size_t JitterCount,
                                std::size_t DroppedCount);

// Runs the timestamp check on CsvFileName with ExposureMs; sets CtsReport and, once the results
// file is written, ResultsFileName. ResultsNotSaved when the user gave up the write.
TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform, TCtsModule& Module);
// The same, for callers that keep nothing of the run but its report and file.
TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform);

}  // namespace nocturo
