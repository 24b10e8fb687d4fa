/*
 * Runs the detectability check on the loaded file and produces its outputs. CheckDetectability
 * collects the kept rows' signal-minus-background values through the occulted-signal collection,
 * refuses too few values or non-finite baseline values, turns the requested frame-number baseline
 * into light-curve index ranges, settles the frame time and calls RunDetectability. From the
 * outcome it maps indices back to the file's frame numbers, builds the warnings, writes the
 * results CSV and builds the text report. Every refusal comes before anything is written. The
 * module's outputs are cleared first, so a refused or cancelled run leaves none of the previous
 * run's report, warnings, summary or figure.
 */
#include "checks/detectability/detectability_check.h"

#include <algorithm>
#include <cmath>

#include "checks/detectability/detectability_report.h"
#include "checks/detectability/noise_model.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "common/file_replace.h"
#include "common/number_forms.h"
#include "common/paths.h"

namespace nocturo {

namespace {

// Caption of the message box shown when the results file cannot be written.
constexpr std::string_view kResultsCaption = "Detectability";

// The light curve's indices whose frame numbers lie within the requested ranges, as increasing
// ranges apart from one another (ranges typed overlapping or touching become one).
void PickBaseline(const TDetRequest& Request, const std::vector<double>& Frames,
                  TDetOptions& Options) {
  // Inside marks every index whose frame number lies in any requested range, and a second pass
  // joins runs of marked indices. For example, frames 10, 11, 12, 13, 20 with ranges 10-11 and
  // 12-13 give the one range {0, 3}. Joining goes by adjacent indices, not frame numbers, so two
  // ranges separated only by rows left out also become one. With no requested ranges,
  // Options.Baseline stays empty, which the run takes as the whole curve.
  std::vector<bool> Inside(Frames.size(), false);
  for (const TDetFrameRange& Range : Request.Baseline) {
    bool Any = false;
    for (std::size_t I = 0; I < Frames.size(); ++I)
      if (Frames[I] >= Range.First && Frames[I] <= Range.Last) Inside[I] = Any = true;
    if (!Any)
      throw TNocturoError("The baseline " + GeneralNumber(Range.First) + "-" +
                          GeneralNumber(Range.Last) + " holds none of the light curve's frames" +
                          (Frames.empty() ? std::string(".")
                                          : " (" + GeneralNumber(Frames.front()) + " to " +
                                                GeneralNumber(Frames.back()) + ")."));
  }
  for (std::size_t I = 0; I < Inside.size(); ++I) {
    if (!Inside[I]) continue;
    // back() exists here because index I - 1 was marked, so the step before either pushed or
    // extended a range.
    if (I > 0 && Inside[I - 1])
      Options.Baseline.back().Last = I;
    else
      Options.Baseline.push_back({I, I});
  }
}

// A value the noise model cannot take ("nan" and "inf" are numbers to the parsers), named by the
// file's frame number rather than by its place in the light curve.
void RefuseNonFiniteBaseline(const TArrayOfDouble& LightCurve, const std::vector<double>& Frames,
                             const TDetOptions& Options) {
  const std::size_t Size = std::min(LightCurve.size(), Frames.size());
  const std::vector<TDetRange> Whole{{0, Size == 0 ? 0 : Size - 1}};
  for (const TDetRange& Range : Options.Baseline.empty() ? Whole : Options.Baseline)
    for (std::size_t I = Range.First; I <= Range.Last && I < Size; ++I)
      if (!std::isfinite(LightCurve[I]))
        throw TNocturoError("The baseline holds the value " + GeneralNumber(LightCurve[I]) +
                            " at frame " + GeneralNumber(Frames[I]) +
                            ". Leave that frame out of the baseline or repair the light curve.");
}

// Ranges that are reversed or reach past Frames are dropped rather than mapped.
std::vector<TDetFrameRange> FrameRanges(const std::vector<TDetRange>& Ranges,
                                        const std::vector<double>& Frames) {
  std::vector<TDetFrameRange> Numbers;
  for (const TDetRange& Range : Ranges)
    if (Range.First <= Range.Last && Range.Last < Frames.size())
      Numbers.push_back({Frames[Range.First], Frames[Range.Last]});
  return Numbers;
}

// The same lines VerdictText states: 0.9 itself is Detectable and 0.5 itself is Marginal.
TDetVerdict VerdictOf(double Probability) {
  if (Probability >= 0.9) return TDetVerdict::Detectable;
  return Probability < 0.5 ? TDetVerdict::NotDetectable : TDetVerdict::Marginal;
}

std::string Quoted(std::string_view Text) {
  return "\"" + std::string(Text) + "\"";
}

// Names the verdict each end of the bootstrap interval would give. For example, 0.42 to 0.93 reads
// from "Not detectable" to "Detectable".
std::string NoiseWarning(const TDetOutcome& Outcome) {
  const double Low = Outcome.PredictedProbabilityNoiseLow;
  const double High = Outcome.PredictedProbabilityNoiseHigh;
  return "The noise estimate allows P from " + FixedNumber(Low, 2) + " to " + FixedNumber(High, 2) +
         " at the predicted duration, from " + Quoted(VerdictText(VerdictOf(Low))) + " to " +
         Quoted(VerdictText(VerdictOf(High))) + ": the verdict " +
         Quoted(VerdictText(Outcome.Verdict)) +
         " is not sure. A longer baseline measures the noise better.";
}

// Baseline ranges are inclusive, hence the + 1. Longest is the first row with the largest window,
// and with no rows the window clause is left out.
std::string ShortBaselineWarning(const TDetOutcome& Outcome) {
  std::size_t Frames = 0;
  for (const TDetRange& Range : Outcome.Baseline) Frames += Range.Last - Range.First + 1;
  const TDetDurationResult* Longest = nullptr;
  for (const TDetDurationResult& Row : Outcome.Durations)
    if (!Longest || Row.Window > Longest->Window) Longest = &Row;
  std::string Window;
  if (Longest)
    Window = ", " + std::to_string(Longest->Window) + " frames (" + DurationText(Longest->Seconds) +
             " s)";
  return "The baseline is short for events this long: its " + std::to_string(Frames) +
         " frames hold fewer than ten windows of the longest duration looked at" + Window +
         ". Slow drifts in a short baseline make τ low for long windows, and P too high.";
}

// The hint to drop the dip appears only when some baseline would remain without its window.
std::string DipWarning(const TDetOutcome& Outcome, const TDetFrameNumbers& Frames) {
  std::string Text = "The light curve dips at frames " + GeneralNumber(Frames.Observed.First) +
                     " to " + GeneralNumber(Frames.Observed.Last) +
                     " deeper than noise alone makes (p " + PValueText(Outcome.Observed.PAdjusted) +
                     " for all the durations looked at), inside the baseline, where it widens σ "
                     "and raises τ.";
  if (!Frames.BaselineWithout.empty())
    Text += " Leave it out with the baseline " + BaselineOptionText(Frames.BaselineWithout) +
            " (--baseline).";
  return Text;
}

constexpr std::string_view kGiveFrameTime =
    "give the frame time in milliseconds (--frame-time MS).";

// A given frame time in milliseconds takes precedence over the timestamps. The test !(x > 0)
// refuses zero and negative values and also NaN.
double FrameSecondsOf(const TDetRequest& Request, const TCosKeptRows& Kept) {
  if (Request.FrameTimeMs) return *Request.FrameTimeMs / 1000;
  const auto Seconds = MedianFrameSeconds(Kept.Times, Kept.Frames, Kept.FramesPerRow);
  if (!Seconds)
    throw TNocturoError("The file has no two readable timestamps to measure the frame time from: " +
                        std::string(kGiveFrameTime));
  if (!(*Seconds > 0))
    throw TNocturoError("The timestamps give a frame time of " + GeneralNumber(*Seconds * 1000) +
                        " ms (the median interval between rows; repeated timestamps give 0): " +
                        std::string(kGiveFrameTime));
  return *Seconds;
}

// Too few values to model the noise, told from the file's rows before a frame time is looked for:
// a file whose target values are all empty or text has no timestamps to speak of either.
void RefuseTooFewValues(const TArrayOfDouble& LightCurve, const TCosModule& Cos,
                        std::string_view Target) {
  // Returns as soon as enough values were kept. Without anomalies the message counts frames.
  // Otherwise it tells how many rows were usable: for example, 3 kept of 200 rows with 197
  // anomalies gives "Only 3 of the file's 200 data rows have…", and a count of 0 or 1 takes "has".
  const std::size_t Kept = LightCurve.size();
  if (Kept >= kDetMinBaselineFrames) return;
  const std::string Needed =
      "at least " + std::to_string(kDetMinBaselineFrames) + " are needed to model its noise.";
  if (Cos.CosAnomalyCount == 0)
    throw TNocturoError("The light curve has " + std::to_string(Kept) + " frame(s): " + Needed);
  throw TNocturoError(
      std::string(Kept == 0 ? "None" : "Only " + std::to_string(Kept)) + " of the file's " +
      std::to_string(Cos.CosTotalFrames) + " data rows " + (Kept <= 1 ? "has" : "have") +
      " a signal and background of " + std::string(Target) + " that are numbers; the other " +
      std::to_string(Cos.CosAnomalyCount) +
      " are empty or hold text (the anomalies of Check Occulted Signal): " + Needed);
}

}  // namespace

// A dip whose indices fall outside Frames keeps the default Observed range.
TDetFrameNumbers DetFrameNumbers(const TDetOutcome& Outcome, const std::vector<double>& Frames) {
  TDetFrameNumbers Numbers;
  Numbers.Baseline = FrameRanges(Outcome.Baseline, Frames);
  const TDetObservedDip& Dip = Outcome.Observed;
  if (Dip.FirstIndex <= Dip.LastIndex && Dip.LastIndex < Frames.size())
    Numbers.Observed = {Frames[Dip.FirstIndex], Frames[Dip.LastIndex]};
  Numbers.BaselineWithout = FrameRanges(Dip.BaselineWithout, Frames);
  return Numbers;
}

std::vector<std::string> DetectabilityWarnings(const TDetOutcome& Outcome,
                                               const TDetFrameNumbers& Frames) {
  std::vector<std::string> Warnings;
  if (NoiseIntervalCrossesVerdict(Outcome)) Warnings.push_back(NoiseWarning(Outcome));
  if (Outcome.ShortBaseline) Warnings.push_back(ShortBaselineWarning(Outcome));
  // The dip warning needs rows, so that Observed is meaningful, and uses the same 0.01 line as the
  // report's "hardly" answer.
  if (!Outcome.Durations.empty() && Outcome.Observed.InBaseline &&
      Outcome.Observed.PAdjusted < 0.01)
    Warnings.push_back(DipWarning(Outcome, Frames));
  return Warnings;
}

std::string DetResultsFileName(std::string_view CsvPath, std::string_view Version) {
  // For example, "a/run.csv" with version "X" gives "a/run_DETX_Results.csv".
  return RemoveFinalCsv(CsvPath).append("_DET").append(Version).append("_Results.csv");
}

std::optional<double> MedianFrameSeconds(const std::vector<double>& Times,
                                         const std::vector<double>& Frames, double FramesPerRow) {
  // Intervals in whole nanoseconds: the times are decimals of at most nine places, so a 40 ms
  // cadence gives 40,000,000 exactly, whatever the doubles' rounding of the times of day.
  std::vector<double> PerFrame;
  constexpr double kDay = 86400;
  for (std::size_t I = 1; I < Times.size() && I < Frames.size(); ++I) {
    // Rows, not frame numbers: the simulation runs one sample per row.
    const double Steps = (Frames[I] - Frames[I - 1]) / FramesPerRow;
    if (!std::isfinite(Times[I]) || !std::isfinite(Times[I - 1]) || !(Steps > 0)) continue;
    double Interval = Times[I] - Times[I - 1];
    // For example, 23:59:59.98 to 00:00:00.02 gives -86399.96 s, and adding a day gives 0.04 s.
    if (Interval < -kDay / 2) Interval += kDay;  // past midnight
    PerFrame.push_back(std::round(Interval * 1e9) / Steps);
  }
  if (PerFrame.empty()) return std::nullopt;
  // nth_element puts the upper middle at Middle and leaves every element before it no larger, so
  // for an even count the lower middle is the largest of those. For example, 40, 40, 41, 43 gives
  // 41 and 40, averaged to 40.5.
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
  // Cleared before anything can throw, so a failed run shows no stale results.
  Module.Summary = TDetSummary{};
  Module.Figure = TDetFigure{};
  Module.DetReport.clear();
  Module.Warnings.clear();
  TCosModule Cos;
  // Only the collected values, the kept rows and the row counts of this collection are used here.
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
  // The PyMovie aperture read; none for a Tangra export's object 1.
  const std::string Aperture = State.Source.IsPyMovie()
                                   ? State.Source.Apertures.at(State.Source.ApertureOf(0)).Name
                                   : std::string();
  RefuseTooFewValues(LightCurve, Cos,
                     Aperture.empty() ? "object 1" : "the aperture \"" + Aperture + "\"");
  // The baseline is picked before the non-finite scan because that scan covers only the chosen
  // baseline. Values outside it may be NaN.
  PickBaseline(Request, Kept.Frames, Options);
  RefuseNonFiniteBaseline(LightCurve, Kept.Frames, Options);
  const double FrameSeconds = FrameSecondsOf(Request, Kept);

  // A refusal or a stop throws out of here with the module still cleared and no file written.
  // CheckOnly returns after validation, before any output.
  TDetOutcome Outcome = RunDetectability(LightCurve, FrameSeconds, Options, Module.Control);
  if (Module.Control.CheckOnly) return TCheckOutcome::NotRun;

  const std::string ResultsPath = DetResultsFileName(State.CsvFileName, Platform.VersionText());
  TDetFrameNumbers Numbers = DetFrameNumbers(Outcome, Kept.Frames);
  Module.Warnings = DetectabilityWarnings(Outcome, Numbers);
  TDetReportInputs Inputs;
  Inputs.FileName = FileNameOf(State.CsvFileName);
  Inputs.Aperture = Aperture;
  Inputs.RowsLeftOut = Cos.CosAnomalyCount;
  Inputs.FrameTimeGiven = Request.FrameTimeMs.has_value();
  Inputs.FieldRows = Kept.FramesPerRow != 1;
  Inputs.Frames = Numbers;
  Inputs.Warnings = Module.Warnings;
  // On failure the report is still built, marked unsaved, and State.ResultsFileName is left
  // unchanged.
  const auto Failure = WriteFileAtomically(ResultsPath, DetectabilityResultsCsv(Outcome, Inputs));
  if (Failure)
    Platform.ShowMessageBox("Cannot write the file \"" + ResultsPath + "\": " + *Failure,
                            std::string(kResultsCaption), TMessageIcon::Error);
  Inputs.ResultsFile = ResultsPath;
  Inputs.Saved = !Failure;
  Module.DetReport = DetectabilityReport(Outcome, Inputs);
  // The figure copies Outcome, so it must be built before the summary moves Outcome and Numbers
  // away.
  if (Module.KeepFigure)
    Module.Figure = {std::string(FileNameOf(State.CsvFileName)), Outcome, LightCurve, Kept.Frames};
  if (Module.KeepSummary)
    Module.Summary = {true, std::move(Outcome), std::move(Numbers), Module.Warnings};
  if (Failure) return TCheckOutcome::ResultsNotSaved;
  State.ResultsFileName = ResultsPath;
  return TCheckOutcome::Completed;
}

}  // namespace nocturo
