// The run of the acquisition-delay check: the recording checks, each LED, the regression with
// three LEDs, then the results file and the report.
#include "checks/acquisition_delay/acquisition_delay.h"

#include <limits>
#include <optional>

#include "common/figure_frames.h"
#include "common/line_joiner.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/results_writer.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

// Separator between the report's sections.
constexpr std::string_view kDashes = "-------------------------";
// Heading of the results file's per-LED table, written after the regression block when there is
// one.
constexpr std::string_view kResultsHeading =
    "Signal, Threshold, StartingY, Mean, StdDev, Jitter(3σ), Max, Min, PPS Num";

// Releases the lines of the file on every way out of a run, errors included.
class TRecordingRelease {
 public:
  // Holds a reference, so the module must outlive this object.
  explicit TRecordingRelease(TAqdModule& Module) : Module(Module) {}
  // Runs at every return after construction, including the early return after a recording problem.
  ~TRecordingRelease() {
    Module.AqdDataLines.clear();
    Module.AqdLines = TTextLines();
    // Assigning an empty vector gives up its storage, which clear() would keep.
    Module.PyMovieSeconds = std::vector<double>();
    Module.PyMovieImageLines.clear();
  }
  // Not copyable, so one run clears the module exactly once.
  TRecordingRelease(const TRecordingRelease&) = delete;
  TRecordingRelease& operator=(const TRecordingRelease&) = delete;

 private:
  TAqdModule& Module;
};

// The frame number of every data row, for the chart.
std::vector<double> FigureFrames(const TNocturoState& State,
                                 const std::vector<std::string_view>& Rows) {
  std::vector<double> Frames;
  Frames.reserve(Rows.size());
  // Starts at -1, and each call of NextFigureFrame gets the frame found for the previous row.
  double Frame = -1;
  for (const std::string_view Row : Rows)
    Frames.push_back(NextFigureFrame(Frame, Row.substr(0, Row.find(',')), State.ThousandSeparator));
  return Frames;
}

// Starts the chart series of a run that passed the recording checks: the frame numbers and the
// origin of the pulse times. The LEDs add the rest as they are analysed.
void StartFigure(const TNocturoState& State, TAqdModule& Module, std::vector<double>& Frames) {
  Frames = FigureFrames(State, Module.AqdDataLines);
  if (!Module.PyMovieSeconds.empty()) {  // a PyMovie file's times, read exactly with the file
    Module.Figure.FirstRowSeconds = Module.PyMovieSeconds.front();
    Module.Figure.Times = Module.PyMovieSeconds;
    return;
  }
  // Reads the second field of the first data row, so AqdDataLines must not be empty; this is only
  // called after CheckRecording has passed.
  const double First = TimeToSeconds(FieldAt(Module.AqdDataLines.front(), 1));
  // TimeToSeconds's -1 becomes NaN, marking the origin as unknown for the chart.
  Module.Figure.FirstRowSeconds = First == -1 ? std::numeric_limits<double>::quiet_NaN() : First;
}

std::string AqdHeaderLine(char LF) {
  // Each heading is right-aligned by Pad to its column width; "Signal" is left as it is.
  return "Signal" + Pad("Threshold", 10) + Pad("Y", 6) + Pad("Mean", 9) + Pad("Std.Dev", 10) +
         Pad("Jitter", 8) + Pad("Max", 6) + Pad("Min", 8) + LF;
}

// Lines gathered per LED in order; Regression is set only for three LEDs that all succeeded.
struct TLedResults {
  std::vector<std::string> ReportLines;
  std::vector<std::string> CsvLines;
  std::optional<TRegLinResult> Regression;
};

std::string ResultsText(const TNocturoState& State, const TAqdModule& Module,
                        const std::string& Version, const TLedResults& Leds) {
  TLineJoiner File(State.CRLF);
  File << "Nocturo v" + Version + " / Acquiqsition Delay"
       << "" << State.TangraLine << State.CsvFileName << "Camera = " + Module.Camera
       << "PPS Duration = 100 ms"
       << "Expected exposure = 40 ms"
       << "Actual exposure   = " + FixedNumber(Module.ActualExposure, 2) + " ms"
       << "";
  // The regression block only ever appears with three LEDs; the blank line follows whether or not
  // a fit exists.
  if (Leds.CsvLines.size() == 3) {
    // The spreadsheet formula of line 18 reads the slope in B13 and the intercept in B14.
    if (const auto& Fit = Leds.Regression) {
      const std::string Slope = GeneralNumber(Fit->Slope);
      const std::string Intercept = GeneralNumber(Fit->Intercept);
      // A comma before each number puts it in column B when the file opens as a spreadsheet, which
      // the B13 and B14 references rely on.
      File << "Linear regression results:"
           << "Acq. Delay = ," + Slope + " * Ligne number  + " + Intercept
           << "Correlation R² = ," + GeneralNumber(Fit->R * Fit->R) << "Slope = ," + Slope
           << "Intercept =," + Intercept << ""
           << "Acquisition Delay Calculus for Ligne Number:"
           << "Line Number, Acquisition Delay"
           << ",=$B$13*A18+$B$14"
           << "";
    }
    // Blank line before the signal table.
    File << "";
  }
  File << "Acquisition Delay Signal:" << kResultsHeading;
  for (const std::string& Line : Leds.CsvLines) File << Line;
  return File.Take();
}

std::string Report(const TNocturoState& State, const TAqdModule& Module, const TLedResults& Leds,
                   bool Saved) {
  // The report joins with LF, while the results file uses State.CRLF.
  TLineJoiner Report(State.LF);
  Report << "Results Acquisition Delay"
         << "========================="
         << "Camera            = " + Module.Camera << "PPS duration      = 100 ms"
         << "Expected exposure = 40 ms"
         << "Actual exposure   = " + FixedNumber(Module.ActualExposure, 2) + " ms" << kDashes
         << AqdHeaderLine(State.LF);  // its own line break leaves an empty line
  // One line per LED analysed, failed ones included.
  for (const std::string& Line : Leds.ReportLines) Report << Line;
  Report << kDashes;
  // The regression text appears only when a fit was made.
  if (Leds.Regression) Report << Module.RegLinText << kDashes;
  Report << (Saved ? "Results saved in file:" : "Results NOT saved, file error:")
         << Module.AqdFileName << "";
  // The hint about a line's delay appears only with three LEDs.
  if (Leds.ReportLines.size() == 3)
    Report << "To calculate the Acquisition Delay for a specific Y line, "
           << "see this file and the Help.";
  Report << kDashes << "END.";
  return Report.Take();
}

}  // namespace

// Right-aligns Text to Width characters by padding on the left; longer text is returned unchanged.
// "Mean" at 9 gets five spaces, and "σ" counts as one character though it takes two bytes.
std::string Pad(std::string_view Text, std::size_t Width) {
  // Characters, not bytes: a UTF-8 continuation byte adds no width.
  std::size_t Characters = 0;
  for (const char C : Text)
    if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) ++Characters;
  if (Characters >= Width) return std::string(Text);
  return std::string(Width - Characters, ' ') + std::string(Text);
}

std::string AqdResultsFileName(std::string_view CsvPath, std::string_view Version) {
  // Builds the path from what RemoveCsvFromFileName leaves, then "_AQD", the version and
  // "_Results.csv".
  return RemoveCsvFromFileName(CsvPath).append("_AQD").append(Version).append("_Results.csv");
}

TCheckOutcome ComputeAcquisitionDelay(TNocturoState& State, IPlatform& Platform,
                                      TAqdModule& Module) {
  // Cleared on every run, so nothing from an earlier run survives into this one.
  Module.Summary = TAqdSummary{};
  Module.Figure = TAqdFigure{};
  if (Module.KeepFigure) Module.Figure.FileName = FileNameOf(State.CsvFileName);
  // A count typed into the LED list: ask again rather than analyse a guess.
  if (State.NbLED != 1 && State.NbLED != 3) {
    // Returns before anything is loaded, so the module's lines stay as they are.
    Platform.ShowMessageBox(std::string(kChooseLedCountText), "", TMessageIcon::Warning);
    return TCheckOutcome::NotRun;
  }

  const std::string Version = Platform.VersionText();
  Module.CsvBaseName = RemoveCsvFromFileName(State.CsvFileName);
  Module.AqdFileName = AqdResultsFileName(State.CsvFileName, Version);

  // Created before loading, so every return below releases whatever was loaded.
  const TRecordingRelease Release(Module);
  const bool PyMovie = State.Source.IsPyMovie();
  std::vector<TLedColumn> Columns;
  // The PyMovie loader returns the LED columns; for other files they are built after the camera
  // name is read.
  if (PyMovie)
    Columns = LoadPyMovieRecording(State, Module);
  else
    LoadRecording(State, Module);
  const bool RecordingOk = CheckRecording(State, Module, Module.AqdDataLines);
  // The summary is filled before the check result is acted on, so a failed recording still reports
  // its LEDs, duration and exposure.
  if (Module.KeepSummary) {
    Module.Summary.Leds = State.NbLED;
    Module.Summary.DurationS = Module.RecDuration;
    Module.Summary.ExposureMs = Module.ActualExposure;
  }
  if (!RecordingOk) {
    ReportRecordingProblem(Module, Platform);
    // Ends after reporting the problem; no results file is written.
    return TCheckOutcome::ApplicationEnded;
  }
  if (!PyMovie) Module.Camera = GetCameraName(Module.AqdLines);

  // A failed LED still has its error lines in the report and the file.
  Module.RegLinPoints.clear();
  TLedResults Leds;
  bool AllSucceeded = true;
  if (!PyMovie) Columns = LedColumns(State, Module.AqdDataLines, State.NbLED);
  std::vector<double> FigureFrames;
  // Must run before the loop, because each LED's figure entry copies FigureFrames.
  if (Module.KeepFigure) StartFigure(State, Module, FigureFrames);
  for (int Led = 1; Led <= State.NbLED; ++Led) {
    if (Module.KeepFigure) {
      // AnalyseLed fills in the threshold and the pulses of the entry it finds here.
      TAqdLedFigure LedFigure;
      LedFigure.Led = Led;
      LedFigure.Frames = FigureFrames;
      // The signal is copied before the column is moved into AnalyseLed below; reversing the order
      // would copy a moved-from vector.
      LedFigure.Signal = Columns[static_cast<std::size_t>(Led - 1)].Values;
      Module.Figure.Leds.push_back(std::move(LedFigure));
    }
    // AnalyseLed is called before the AND, so every LED is analysed even after one fails.
    AllSucceeded = AnalyseLed(State, Module, Module.AqdDataLines, Led,
                              std::move(Columns[static_cast<std::size_t>(Led - 1)])) &&
                   AllSucceeded;
    // AnalyseLed leaves its lines in the module; they are read after each call, before the next
    // LED overwrites them.
    Leds.ReportLines.push_back(Module.LedReportLine);
    Leds.CsvLines.push_back(Module.LedCsvLine);
  }
  if (State.NbLED == 3 && AllSucceeded) {
    // The fit runs on the RegLinPoints the analysed LEDs left in the module.
    Leds.Regression = LinearRegression(Module, State.LF, Module.RegLinPoints);
    if (Module.KeepSummary) {
      Module.Summary.Regressed = true;
      Module.Summary.Slope = Leds.Regression->Slope;
      Module.Summary.Intercept = Leds.Regression->Intercept;
      Module.Summary.RSquared = Leds.Regression->R * Leds.Regression->R;
    }
  }
  // Computed is true exactly when a summary was requested.
  Module.Summary.Computed = Module.KeepSummary;
  // The figure's points are copied even without a fit; slope, intercept and R² are added only when
  // one exists.
  if (Module.KeepFigure && State.NbLED == 3) {
    for (const TRecRegLin& Point : Module.RegLinPoints) {
      Module.Figure.LineY.push_back(Point.StartingY);
      Module.Figure.MeanDelayMs.push_back(Point.Mean);
      Module.Figure.LineLeds.push_back(Point.Signal);
    }
    if (Leds.Regression) {
      Module.Figure.Slope = Leds.Regression->Slope;
      Module.Figure.Intercept = Leds.Regression->Intercept;
      Module.Figure.RSquared = Leds.Regression->R * Leds.Regression->R;
    }
  }

  Module.AqdResultsText = ResultsText(State, Module, Version, Leds);
  const bool Saved = RewriteResultsFile(Platform, Module.AqdResultsText, Module.AqdFileName);
  // The results path is recorded only when the write succeeded.
  if (Saved) State.ResultsFileName = Module.AqdFileName;
  // Built after the save, so it can say whether the file was written.
  Module.AqdReport = Report(State, Module, Leds, Saved);
  return Saved ? TCheckOutcome::Completed : TCheckOutcome::ResultsNotSaved;
}

}  // namespace nocturo
