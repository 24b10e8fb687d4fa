#include "checks/detectability/detectability_check.h"

#include <algorithm>
#include <cmath>

#include "checks/detectability/detectability_report.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "common/file_replace.h"
#include "common/number_forms.h"
#include "common/paths.h"

namespace nocturo {

namespace {

constexpr std::string_view kResultsCaption = "Detectability";

// The light curve's indices whose frame numbers lie within the requested baseline.
void PickBaseline(const TDetRequest& Request, const std::vector<double>& Frames,
                  TDetOptions& Options) {
  if (!Request.BaselineFirstFrame) return;
  const double First = *Request.BaselineFirstFrame, Last = *Request.BaselineLastFrame;
  std::optional<std::size_t> FirstIndex, LastIndex;
  for (std::size_t I = 0; I < Frames.size(); ++I) {
    if (Frames[I] < First || Frames[I] > Last) continue;
    if (!FirstIndex) FirstIndex = I;
    LastIndex = I;
  }
  if (!FirstIndex)
    throw TNocturoError("The baseline " + GeneralNumber(First) + "-" + GeneralNumber(Last) +
                        " holds none of the light curve's frames" +
                        (Frames.empty() ? std::string(".")
                                        : " (" + GeneralNumber(Frames.front()) + " to " +
                                              GeneralNumber(Frames.back()) + ")."));
  Options.BaselineFirst = FirstIndex;
  Options.BaselineLast = LastIndex;
}

std::string BaselineText(const TDetOutcome& Outcome, const std::vector<double>& Frames) {
  if (Outcome.BaselineLast >= Frames.size()) return {};
  return GeneralNumber(Frames[Outcome.BaselineFirst]) + " to " +
         GeneralNumber(Frames[Outcome.BaselineLast]);
}

double FrameSecondsOf(const TDetRequest& Request, const TCosKeptRows& Kept) {
  if (Request.FrameTimeMs) return *Request.FrameTimeMs / 1000;
  if (const auto Seconds = MedianFrameSeconds(Kept.Times, Kept.Frames)) return *Seconds;
  throw TNocturoError(
      "The file has no two readable timestamps to measure the frame time from: give the frame "
      "time in milliseconds (--frame-time MS).");
}

}  // namespace

std::string DetResultsFileName(std::string_view CsvPath, std::string_view Version) {
  return RemoveCsvFromFileName(CsvPath).append("_DET").append(Version).append("_Results.csv");
}

std::optional<double> MedianFrameSeconds(const std::vector<double>& Times,
                                         const std::vector<double>& Frames) {
  // Intervals in whole nanoseconds: the times are decimals of at most nine places, so a 40 ms
  // cadence gives 40,000,000 exactly, whatever the doubles' rounding of the times of day.
  std::vector<double> PerFrame;
  constexpr double kDay = 86400;
  for (std::size_t I = 1; I < Times.size() && I < Frames.size(); ++I) {
    const double Steps = Frames[I] - Frames[I - 1];
    if (!std::isfinite(Times[I]) || !std::isfinite(Times[I - 1]) || !(Steps > 0)) continue;
    double Interval = Times[I] - Times[I - 1];
    if (Interval < -kDay / 2) Interval += kDay;  // past midnight
    PerFrame.push_back(std::round(Interval * 1e9) / Steps);
  }
  if (PerFrame.empty()) return std::nullopt;
  const std::size_t Middle = PerFrame.size() / 2;
  std::nth_element(PerFrame.begin(), PerFrame.begin() + static_cast<std::ptrdiff_t>(Middle),
                   PerFrame.end());
  double Median = PerFrame[Middle];
  if (PerFrame.size() % 2 == 0)
    Median = (Median + *std::max_element(PerFrame.begin(),
                                         PerFrame.begin() + static_cast<std::ptrdiff_t>(Middle))) /
             2;
  return std::round(Median) / 1e9;
}

TCheckOutcome CheckDetectability(TNocturoState& State, IPlatform& Platform, TDetModule& Module) {
  Module.Summary = TDetSummary{};
  Module.Figure = TDetFigure{};
  Module.DetReport.clear();
  TCosModule Cos;
  Cos.KeepFigure = false;
  Cos.KeepSummary = false;
  TCosKeptRows Kept;
  const TArrayOfDouble LightCurve = CollectSignalDifferences(State, Cos, &Kept);

  const TDetRequest& Request = Module.Request;
  TDetOptions Options;
  Options.MagDrop = State.MagDrop;
  Options.PredictedSeconds = Request.PredictedSeconds;
  Options.DurationSeconds = Request.DurationSeconds;
  Options.FalseAlarm = Request.FalseAlarm;
  Options.Trials = Request.Trials;
  Options.Seed = Request.Seed;
  Options.Threads = Module.Threads;
  PickBaseline(Request, Kept.Frames, Options);
  const double FrameSeconds = FrameSecondsOf(Request, Kept);

  TDetOutcome Outcome = RunDetectability(LightCurve, FrameSeconds, Options, Module.Control);
  if (Module.Control.CheckOnly) return TCheckOutcome::NotRun;

  const std::string ResultsPath = DetResultsFileName(State.CsvFileName, Platform.VersionText());
  const auto Failure = WriteFileAtomically(ResultsPath, DetectabilityResultsCsv(Outcome));
  if (Failure)
    Platform.ShowMessageBox("Cannot write the file \"" + ResultsPath + "\": " + *Failure,
                            std::string(kResultsCaption), TMessageIcon::Error);
  TDetReportInputs Inputs;
  Inputs.FileName = FileNameOf(State.CsvFileName);
  Inputs.RowsLeftOut = Cos.CosAnomalyCount;
  Inputs.FrameTimeGiven = Request.FrameTimeMs.has_value();
  Inputs.BaselineFrames = BaselineText(Outcome, Kept.Frames);
  Inputs.ResultsFile = ResultsPath;
  Inputs.Saved = !Failure;
  Module.DetReport = DetectabilityReport(Outcome, Inputs);
  if (Module.KeepFigure) Module.Figure = {std::string(FileNameOf(State.CsvFileName)), Outcome};
  if (Module.KeepSummary) Module.Summary = {true, std::move(Outcome)};
  if (Failure) return TCheckOutcome::ResultsNotSaved;
  State.ResultsFileName = ResultsPath;
  return TCheckOutcome::Completed;
}

}  // namespace nocturo
