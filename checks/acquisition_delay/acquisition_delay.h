#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks/acquisition_delay/acquisition_delay_figure.h"
#include "checks/acquisition_delay/acquisition_delay_summary.h"
#include "common/platform.h"
#include "common/state.h"
#include "common/statistics.h"
#include "common/text_lines.h"

namespace nocturo {

// One data row as read for one LED.
struct TLigneInfos {
  std::string_view FrameNo;     // field 0
  std::string_view Time;        // field 1, "[HH:mm:ss.fff]"
  std::string_view Signal;      // the LED's Signal field
  std::string_view Background;  // the LED's Background field
  double Value = 0;             // Signal minus Background
};

// Summary of the delays of one LED, in milliseconds.
struct TDelayStats {
  std::size_t Count = 0;
  double Mean = 0;
  double StdDev = 0;  // sample form; 0 for one delay
  double Jitter = 0;  // 3 x StdDev
  double Max = 0;
  double Min = 0;
};

// One point of the delay-against-line regression.
struct TRecRegLin {
  std::uint16_t Signal = 0;  // LED number, 1 to 3
  double StartingY = 0;      // image line of the LED
  double Mean = 0;           // mean delay of the LED, unrounded
};

struct TRegLinResult {
  double Slope = 0;      // milliseconds of delay per image line
  double Intercept = 0;  // delay at line 0
  double R = 0;          // correlation coefficient, not squared
};

// The image line of a PyMovie LED that has none, as the report writes it.
inline constexpr std::string_view kNoPyMovieImageLine = "-";

// State the acquisition-delay check keeps from one run to the next. Counters and line numbers
// are full width: files of 65,536 lines and more never wrap.
struct TAqdModule {
  // The recording. The two lists live for one run only.
  TTextLines AqdLines;                         // every line of the CSV file
  std::vector<std::string_view> AqdDataLines;  // the lines after the column-header line
  std::size_t AqdLineCount = 0;
  std::size_t NbDataRows = 0;
  double RecDuration = 0;     // seconds from the first data row to the last
  double ActualExposure = 0;  // mean frame interval, milliseconds
  // A PyMovie recording: the time of every data row in seconds, read exactly (a midnight adds a
  // day; not-a-number where unreadable), and the image line of each LED as the report writes it
  // ("-" for none, which only a run with one LED accepts). Both are empty for a Tangra export,
  // whose rows and object lines are read as text.
  std::vector<double> PyMovieSeconds;
  std::vector<std::string> PyMovieImageLines;
  bool DurationOk = false;
  bool ExposureOk = false;
  std::string DurationMsg;  // empty when the duration check passed
  std::string ExposureMsg;  // empty when the exposure check passed

  // The LED under analysis.
  // The values of ranks ThrLow to ThrHigh (those inside the recording) of its Values sorted
  // ascending, not-a-number first: the only ranks the thresholds come from.
  TArrayOfDouble SortedDiffs;
  std::int64_t SortedDiffsFrom = 0;      // the rank of SortedDiffs[0]
  std::int64_t ThrLow = 0;               // rank of the first threshold
  std::int64_t ThrHigh = 0;              // rank of the last threshold candidate
  std::string LedReportLine;             // report line of the latest attempt
  std::string LedCsvLine;                // results-file line of the latest attempt
  std::vector<TRecRegLin> RegLinPoints;  // one per LED that succeeded, in LED order

  // The regression block of the report, from the latest regression.
  std::string RegLinText;

  // The run.
  std::string CsvBaseName;  // CsvFileName without ".csv" in its file name
  std::string AqdFileName;  // the results file
  std::string Camera;
  std::string AqdReport;       // lines joined by LF
  std::string AqdResultsText;  // lines joined by CR LF, without the final line break

  // The latest run as numbers and as chart series.
  TAqdSummary Summary;
  TAqdFigure Figure;
  bool KeepFigure = true;  // off for runs that draw no chart
  // Off: the run leaves Summary empty (not Computed) and skips the work only it needs.
  bool KeepSummary = true;
};

// ---- Loading and checking the recording ----

// Loads CsvFileName into AqdLines and takes the lines after FrameNoLine as AqdDataLines.
// Throws TNocturoError when the file cannot be read.
void LoadRecording(const TNocturoState& State, TAqdModule& Module);

// The duration (more than 80 s) and exposure (37.5 to 42.5 ms) checks of Rows; sets
// RecDuration, ActualExposure, both flags and both messages. True when both pass.
bool CheckRecording(const TNocturoState& State, TAqdModule& Module,
                    const std::vector<std::string_view>& Rows);

// Shows the refusal ("Video problems": the duration message when that check failed, otherwise
// the exposure message) and closes the main window.
void ReportRecordingProblem(const TAqdModule& Module, IPlatform& Platform);

// ---- LED pulse analysis ----

// The text of the error lines when no threshold works.
inline constexpr std::string_view kThresholdTooLowText = "ERROR: Threshold value too low.";

// Fields 0 and 1 and the LED's two fields of Row, and Signal minus Background. Throws
// TNocturoError naming FileLine (0-based line of the CSV file) when the row is too short or a
// value is not a number.
TLigneInfos ReadLigneInfos(std::string_view Row, std::size_t SignalField,
                           std::size_t BackgroundField, std::string_view ThousandSeparator,
                           std::size_t FileLine);

// Signal minus Background of the LED (1 to 3) for every row of Rows (the data rows, which start
// at line FrameNoLine + 1), in row order: each row is cut and converted once. Throws like
// ReadLigneInfos.
TArrayOfDouble LedValues(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                         int Led);

// The values of one LED, or the error that reading them met first (empty when none).
struct TLedColumn {
  TArrayOfDouble Values;
  std::string Error;
};

// The columns of LEDs 1 to Leds (at most 3), every row cut once for all of them. A LED's error is
// kept, not thrown: AnalyseLed raises it when it comes to that LED, so errors come in the order a
// reading LED by LED would meet them.
std::vector<TLedColumn> LedColumns(const TNocturoState& State,
                                   const std::vector<std::string_view>& Rows, int Leds);

// Reads the PyMovie file CsvFileName as LoadRecording reads a Tangra export, and what it gives of
// the LEDs (State.Source's objects 1 to NbLED): their columns (a missing or non-number value is
// the LED's error, as in LedColumns), image lines, the exact times and the camera ("unknown" when
// the file names none). Throws TNocturoError when the file cannot be read or is refused, and, with
// three LEDs, when one has no image line: the regression needs them all.
std::vector<TLedColumn> LoadPyMovieRecording(const TNocturoState& State, TAqdModule& Module);

// LedValues sorted ascending; not-a-number values (from "nan" fields) come first, as the pulse
// search treats them: never above any threshold.
TArrayOfDouble LedDifferences(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                              int Led);

// The thresholds AnalyseLed tries, in order: the value of rank ThrLow as it is, then the value of
// each rank g = ThrLow to ThrHigh x 1.01, truncated to a whole number. Ranked holds the values of
// ranks FirstRank, FirstRank + 1, ... of the sorted values; ranks outside it are skipped.
std::vector<double> AttemptThresholds(const TArrayOfDouble& Ranked, std::int64_t FirstRank,
                                      std::int64_t ThrLow, std::int64_t ThrHigh);

// The thresholds tried once every attempt above has failed: for each rank g = ThrLow to ThrHigh
// in turn whose truncated retry fell below its value v, floor(v) + 1; the other ranks are not
// tried again. Background-subtracted LEDs read near 0 when dark, and there v x 1.01 truncated
// lies below v, so the retry lights more noise instead of less.
std::vector<double> FallbackThresholds(const TArrayOfDouble& Ranked, std::int64_t FirstRank,
                                       std::int64_t ThrLow, std::int64_t ThrHigh);

// The threshold search for one LED over Rows (the data rows). True when an attempt succeeded:
// LedReportLine and LedCsvLine then hold its statistics and RegLinPoints has gained its point;
// otherwise they hold the error lines.
bool AnalyseLed(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, int Led);
// The same with the LED's column already read; throws its error, if any.
bool AnalyseLed(const TNocturoState& State, TAqdModule& Module,
                const std::vector<std::string_view>& Rows, int Led, TLedColumn Column);

// One attempt with Threshold over AqdDataLines: sets the two lines, and on success adds the point.
bool DetectPulses(const TNocturoState& State, TAqdModule& Module, int Led, double Threshold);

// The pulse lines of one attempt over Rows, whose LED values are Values, before the first and
// the last are dropped: 13 fields each (FrameNo, Time, Signal, Background, Value, NbFrames,
// FirstValue, Total, StampTime, WholeSecond, FirstMs, LitTime, Delay).
std::vector<std::string> FindPulses(const std::vector<std::string_view>& Rows,
                                    const TArrayOfDouble& Values, int Led, double Threshold);

// The StartingY text of the LED's object line (line ObjectLine + Led of AqdLines); of a PyMovie
// file, the LED's image line (PyMovieImageLines).
std::string ReadStartingY(const TNocturoState& State, const TAqdModule& Module, int Led);

// Every pulse (field 5) is at least 3 frames long.
bool PulsesLongEnough(const std::vector<std::string>& Pulses);

// The delay (field 12, as written, so rounded to 0.1 ms) of every pulse line.
TArrayOfDouble PulseDelays(const std::vector<std::string>& Pulses,
                           std::string_view ThousandSeparator);

TDelayStats DelayStats(const TArrayOfDouble& Delays);

// A pulse's delay as its pulse line writes it (FixedNumber, one decimal) and the statistics read
// it back (DecimalParse with ThousandSeparator); TNocturoError when the text cannot be read back.
double DelayAsWritten(double Delay, std::string_view ThousandSeparator);
// The same through the text itself: what DelayAsWritten's arithmetic is tested against.
double DelayAsWrittenByText(double Delay, std::string_view ThousandSeparator);

// ---- Regression ----

// Least squares through the first three points (StartingY, Mean); sets RegLinText.
// Equal StartingY or equal means give the IEEE results (not-a-number, infinities).
TRegLinResult LinearRegression(TAqdModule& Module, char LF, const std::vector<TRecRegLin>& Points);

// ---- The run ----

// The warning shown when the number of LEDs is neither 1 nor 3.
inline constexpr std::string_view kChooseLedCountText =
    "Select \"1 LED Signal\" or \"3 LED Signal\" please!";

// Puts blanks before Text up to Width characters; a longer text is kept whole.
std::string Pad(std::string_view Text, std::size_t Width);

// The results file of a run on CsvPath: the path without ".csv", "_AQD", the version and
// "_Results.csv".
std::string AqdResultsFileName(std::string_view CsvPath, std::string_view Version);

// Runs the acquisition-delay check on CsvFileName with NbLED; keeps its report in AqdReport and
// sets ResultsFileName.
TCheckOutcome ComputeAcquisitionDelay(TNocturoState& State, IPlatform& Platform,
                                      TAqdModule& Module);

}  // namespace nocturo
