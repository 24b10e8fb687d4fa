/*
 * Builds the plain-text detectability report and the small text forms the check and the results
 * file share. DetectabilityReport emits fixed sections through a TLineJoiner in this order: the
 * input and noise model, the duration table, the prediction with its Monte Carlo and
 * noise-estimate intervals, then the light curve's own statistics and its most significant dip
 * when there are durations, the warnings, and the trial figures. Labelled values start after a
 * label column as wide as kIndent. Longer text goes through AddWrapped, which breaks at spaces
 * within kWidth columns and keeps a number joined to its unit by a placeholder byte that turns
 * into a space on output. Without the caller's frame numbers, light-curve indices are printed in
 * their place.
 */
#include "checks/detectability/detectability_report.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/line_joiner.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// The width of the rules and the tables, and the longest line wrapped text is given.
constexpr std::size_t kRuleWidth = 63;
constexpr std::size_t kWidth = 72;
// Joins a number to its unit in a text that AddWrapped breaks: never between the two.
constexpr char kNoBreak = '\x1f';

// For example, "50000" joined to "trials" is never split across lines by AddWrapped.
std::string WithUnit(std::string Number, std::string_view Unit) {
  return Number.append(1, kNoBreak).append(Unit);
}

// Where the values of the labelled lines start.
constexpr std::string_view kIndent = "                     ";

std::string Decimal(std::uint64_t Value) {
  return DecimalText(Value);
}

std::string Rule(char Mark) {
  return std::string(kRuleWidth, Mark);
}

// Columns on screen: UTF-8 continuation bytes take none.
std::size_t Columns(std::string_view Text) {
  // Counts every byte that is not of the form 10xxxxxx, so "δ/τ" is five bytes but three columns.
  return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), [](char C) {
    return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  }));
}

std::string PadLeft(std::string Text, std::size_t Width) {
  // Pads by bytes, not Columns. A text already wider than Width is returned whole.
  if (Text.size() < Width) Text.insert(0, Width - Text.size(), ' ');
  return Text;
}

// Frames are seconds times 1000 over the frame time in ms. For example, 0.12 s at 40 ms gives
// "0.120 s (3.00 frames)".
std::string Answer(const std::optional<double>& Value, double FrameTimeMs) {
  if (!Value) return "none";
  return DurationText(*Value) + " s (" + FixedNumber(*Value * 1000 / FrameTimeMs, 2) + " frames)";
}

std::string Interval(double Low, double High) {
  return FixedNumber(Low, 4) + "-" + FixedNumber(High, 4);
}

std::string ArText(const TDetOutcome& Outcome) {
  if (Outcome.ArOrder == 0) return "white noise (AR(0)), chosen by AICc";
  return "AR(" + Decimal(Outcome.ArOrder) + "), Yule-Walker, order by AICc";
}

// Starts at index First, so the autocorrelation line leaves out lag 0. Prints "none" when nothing
// is left.
std::string Joined(const std::vector<double>& Values, std::size_t First, int Decimals) {
  std::string Text;
  for (std::size_t I = First; I < Values.size(); ++I) {
    if (!Text.empty()) Text += ' ';
    Text += FixedNumber(Values[I], Decimals);
  }
  return Text.empty() ? "none" : Text;
}

// Index ranges as ranges of numbers, for a report without the file's frame numbers.
std::vector<TDetFrameRange> AsNumbers(const std::vector<TDetRange>& Ranges) {
  std::vector<TDetFrameRange> Numbers;
  for (const TDetRange& Range : Ranges)
    Numbers.push_back({static_cast<double>(Range.First), static_cast<double>(Range.Last)});
  return Numbers;
}

std::size_t BaselineFrameCount(const TDetOutcome& Outcome) {
  std::size_t Count = 0;
  for (const TDetRange& Range : Outcome.Baseline) Count += Range.Last - Range.First + 1;
  return Count;
}

// Text after Label, broken at spaces into lines of the report's width, the later ones indented
// as the values of the labelled lines are (not at all without a label).
void AddWrapped(TLineJoiner& Report, std::string_view Label, std::string_view Text) {
  const std::string_view Indent = Label.empty() ? std::string_view() : kIndent;
  std::string Line(Label);
  std::size_t Used = Columns(Line);
  bool Fresh = true;  // no word on the line yet
  while (!Text.empty()) {
    const std::size_t Space = Text.find(' ');
    const std::string_view Word = Text.substr(0, Space);
    Text.remove_prefix(Space == std::string_view::npos ? Text.size() : Space + 1);
    if (Word.empty()) continue;
    if (!Fresh && Used + 1 + Columns(Word) > kWidth) {
      std::replace(Line.begin(), Line.end(), kNoBreak, ' ');
      Report.Line({Line});
      Line = Indent;
      Used = Indent.size();
      Fresh = true;
    }
    if (!Fresh) Line += ' ', ++Used;
    Line += Word;
    Used += Columns(Word);
    Fresh = false;
  }
  std::replace(Line.begin(), Line.end(), kNoBreak, ' ');
  Report.Line({Line});
}

void AddTable(TLineJoiner& Report, const TDetOutcome& Outcome) {
  // A leading "*" marks the predicted duration's row. The pad widths line up with this header.
  Report.Line({" Dur. (s)   Frames Window   τ (ADU)    δ/τ      P 95 % interval"});
  Report.Line({Rule('-')});
  for (const TDetDurationResult& Row : Outcome.Durations)
    Report.Line({Row.Predicted ? "*" : " ", PadLeft(DurationText(Row.Seconds), 8),
                 PadLeft(FixedNumber(Row.Frames, 2), 9), PadLeft(Decimal(Row.Window), 7),
                 PadLeft(FixedNumber(Row.Threshold, 1), 10),
                 PadLeft(FixedNumber(Row.DepthOverThreshold, 2), 7),
                 PadLeft(FixedNumber(Row.Probability, 4), 7), " ",
                 Interval(Row.ProbabilityLow, Row.ProbabilityHigh)});
}

// The light curve's own statistic at each window, beside the threshold of noise alone.
void AddObservedTable(TLineJoiner& Report, const TDetOutcome& Outcome) {
  Report.Line({"The light curve itself: its largest statistic at each window"})
      .Line()
      .Line({" Dur. (s) Window   τ (ADU)  Obs. (ADU)  Obs./τ    p value"})
      .Line({Rule('-')});
  for (const TDetDurationResult& Row : Outcome.Durations) {
    // A threshold that is not positive gives a ratio of 0 instead of dividing.
    const double Ratio = Row.Threshold > 0 ? Row.ObservedStatistic / Row.Threshold : 0;
    Report.Line({Row.Predicted ? "*" : " ", PadLeft(DurationText(Row.Seconds), 8),
                 PadLeft(Decimal(Row.Window), 7), PadLeft(FixedNumber(Row.Threshold, 1), 10),
                 PadLeft(FixedNumber(Row.ObservedStatistic, 1), 12),
                 PadLeft(FixedNumber(Ratio, 2), 8), PadLeft(PValueText(Row.ObservedPValue), 11)});
  }
  Report.Line({Rule('-')});
  AddWrapped(Report, "",
             "p value: the share of noise-only trials whose statistic is as large or larger.");
}

void AddPrediction(TLineJoiner& Report, const TDetOutcome& Outcome) {
  Report.Line({"Predicted, P       : ", FixedNumber(Outcome.PredictedProbability, 4),
               " (the row marked *)"});
  AddWrapped(Report, "Monte Carlo 95 %   : ",
             Interval(Outcome.PredictedProbabilityLow, Outcome.PredictedProbabilityHigh) +
                 " (the error of counting " + Decimal(Outcome.Trials) + " trials)");
  // This line is printed only when bootstrap copies were drawn, that is with a nonzero ΔM. The
  // verdict line repeats the interval only when it crosses a verdict line.
  if (Outcome.BootstrapRefits > 0)
    AddWrapped(Report, "Noise estimate 95 %: ",
               NoiseIntervalText(Outcome) + " (the error of measuring the noise on " +
                   WithUnit(Decimal(BaselineFrameCount(Outcome)), "frames:") + " " +
                   Decimal(Outcome.BootstrapRefits) + " bootstrap refits of " +
                   WithUnit(Decimal(Outcome.BootstrapTrials), "trials") + " each)");
  const bool Crosses = NoiseIntervalCrossesVerdict(Outcome);
  Report.Line({"Verdict            : ", VerdictText(Outcome.Verdict),
               Crosses ? " (noise estimate allows " + NoiseIntervalText(Outcome) + ")" : ""});
}

std::string MagDropText(const TDetOutcome& Outcome) {
  const double MagDrop = Outcome.Observed.MagDrop;
  // An infinite drop means the depth reached the baseline mean B, so the mean is shown instead of
  // a magnitude.
  if (std::isinf(MagDrop))
    return "deeper than the whole signal (B = " + FixedNumber(Outcome.BaselineMean, 1) + " ADU)";
  return "a drop of " + FixedNumber(MagDrop, 3) + " mag";
}

// Could the dip be noise: how often noise alone makes one as deep over all the durations.
std::string_view NoiseAnswer(double PAdjusted) {
  // The lines are strict: a PAdjusted of exactly 0.01 reads "unlikely" and exactly 0.05 reads
  // "yes".
  if (PAdjusted < 0.01)
    return "hardly: noise alone makes a dip this deep in fewer than 1 % of light curves "
           "(an event, or a cloud, wind or a tracking fault)";
  if (PAdjusted < 0.05)
    return "unlikely: noise alone makes a dip this deep in fewer than 5 % of light curves, "
           "not conclusive";
  return "yes: noise alone makes dips this deep, no sign of an event";
}

void AddObservedDip(TLineJoiner& Report, const TDetOutcome& Outcome,
                    const TDetReportInputs& Inputs) {
  const TDetObservedDip& Dip = Outcome.Observed;
  const TDetFrameRange Frames = Inputs.Frames ? Inputs.Frames->Observed
                                              : TDetFrameRange{static_cast<double>(Dip.FirstIndex),
                                                               static_cast<double>(Dip.LastIndex)};
  const std::vector<TDetFrameRange> Without =
      Inputs.Frames ? Inputs.Frames->BaselineWithout : AsNumbers(Dip.BaselineWithout);
  // Counts the inclusive light-curve indices of the window, even when frame numbers are printed.
  const std::size_t Window = Dip.LastIndex - Dip.FirstIndex + 1;
  Report.Line({"Most significant dip, against noise alone:"});
  AddWrapped(Report, "Frames             : ",
             GeneralNumber(Frames.First) + " to " + GeneralNumber(Frames.Last) + " (a window of " +
                 WithUnit(Decimal(Window), Window == 1 ? "frame" : "frames") + ", duration " +
                 WithUnit(DurationText(Dip.Seconds), "s)"));
  AddWrapped(Report, "Depth              : ",
             FixedNumber(Dip.Depth, 1) +
                 " ADU = " + FixedNumber(Outcome.Sigma > 0 ? Dip.Depth / Outcome.Sigma : 0, 2) +
                 " σ, " + MagDropText(Outcome));
  Report.Line({"p at its duration  : ", PValueText(Dip.PValue)});
  AddWrapped(Report, "p, all durations   : ",
             PValueText(Dip.PAdjusted) + " (adjusted for the " + Decimal(Outcome.Durations.size()) +
                 " durations looked at)");
  AddWrapped(Report, "Could it be noise? : ", NoiseAnswer(Dip.PAdjusted));
  std::string InBaseline = Dip.InBaseline ? "yes" : "no";
  // The drop-the-dip hint uses the same 0.01 line as DipWarning and, like it, needs a baseline
  // left without the window.
  if (Dip.InBaseline && Dip.PAdjusted < 0.01)
    InBaseline += Without.empty() ? ", and the baseline holds little else"
                                  : ", where it widens σ and τ: leave it out with the baseline " +
                                        BaselineOptionText(Without) + " (--baseline)";
  AddWrapped(Report, "In the baseline    : ", InBaseline);
}

}  // namespace

std::string DurationText(double Seconds) {
  // Nine places remove binary noise: 0.22 × 3 gives "0.660000000", and trailing zeros are trimmed
  // down to three places, giving "0.660". If more than six places remain, as with 0.1234567, it
  // falls back to six places: "0.123457".
  if (!std::isfinite(Seconds)) return FixedNumber(Seconds, 3);
  // Nine places drop the binary noise of a sum such as 0.22 × 3; the zeros after them go.
  std::string Text = FixedNumber(Seconds, 9);
  const std::size_t Point = Text.find('.');
  while (Text.size() > Point + 4 && Text.back() == '0') Text.pop_back();
  return Text.size() > Point + 7 ? FixedNumber(Seconds, 6) : Text;
}

std::string PValueText(double PValue) {
  // Zero, negatives, NaN and infinities print with four places.
  if (!(PValue > 0) || !std::isfinite(PValue)) return FixedNumber(PValue, 4);
  // Gives two significant digits within 4 to 9 places. For example, 0.00002 has a floor(log10) of
  // -5, so 6 places give "0.000020", and 0.5 clamps up to "0.5000".
  const int Places = 1 - static_cast<int>(std::floor(std::log10(PValue)));
  return FixedNumber(PValue, std::clamp(Places, 4, 9));
}

// Ranges print as "first-last" joined by commas, the form the report and DipWarning give after
// --baseline.
std::string BaselineOptionText(const std::vector<TDetFrameRange>& Ranges) {
  std::string Text;
  for (const TDetFrameRange& Range : Ranges) {
    if (!Text.empty()) Text += ',';
    Text += GeneralNumber(Range.First) + "-" + GeneralNumber(Range.Last);
  }
  return Text;
}

bool NoiseIntervalCrossesVerdict(const TDetOutcome& Outcome) {
  // No refits, as with ΔM 0, never counts as crossing.
  if (Outcome.BootstrapRefits == 0) return false;
  const double Low = Outcome.PredictedProbabilityNoiseLow;
  const double High = Outcome.PredictedProbabilityNoiseHigh;
  // Not detectable below 0.5, detectable from 0.9 on.
  return (Low < 0.5 && High >= 0.5) || (Low < 0.9 && High >= 0.9);
}

std::string NoiseIntervalText(const TDetOutcome& Outcome) {
  return FixedNumber(Outcome.PredictedProbabilityNoiseLow, 2) + "-" +
         FixedNumber(Outcome.PredictedProbabilityNoiseHigh, 2);
}

std::vector<TDetFrameRange> BaselineFrameRanges(const TDetOutcome& Outcome,
                                                const TDetReportInputs& Inputs) {
  return Inputs.Frames ? Inputs.Frames->Baseline : AsNumbers(Outcome.Baseline);
}

std::string FrameRangesText(const std::vector<TDetFrameRange>& Ranges, std::string_view Separator) {
  std::string Text;
  for (const TDetFrameRange& Range : Ranges) {
    if (!Text.empty()) Text += Separator;
    Text += GeneralNumber(Range.First) + " to " + GeneralNumber(Range.Last);
  }
  return Text;
}

double ThresholdRelativeError(double FalseAlarm, std::size_t Trials) {
  // z by bisection on the upper tail ½ erfc(z / √2): plain and exact enough for a report.
  double Low = 0, High = 40;
  for (int I = 0; I < 200; ++I) {
    const double Mid = (Low + High) / 2;
    (0.5 * std::erfc(Mid / std::sqrt(2.0)) > FalseAlarm ? Low : High) = Mid;
  }
  const double Z = (Low + High) / 2;
  const double Density = std::exp(-Z * Z / 2) / std::sqrt(2 * 3.141592653589793);
  return std::sqrt(FalseAlarm * (1 - FalseAlarm) / static_cast<double>(Trials)) / (Z * Density);
}

std::string DetectabilityReport(const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  const std::string Adu = " ADU";
  TLineJoiner Report('\n');
  Report.Line({"DETECTABILITY BY EVENT DURATION"}).Line({Rule('=')});
  if (!Inputs.FileName.empty()) Report.Line({"Input              : ", Inputs.FileName});
  Report.Line({"Frames             : ", Decimal(Outcome.Frames)});
  if (Inputs.RowsLeftOut > 0)
    Report.Line({"Rows left out      : ", Decimal(Inputs.RowsLeftOut), " (signal anomalies)"});
  Report.Line({"Frame time         : ", FixedNumber(Outcome.FrameTimeMs, 3), " ms",
               Inputs.FieldRows ? " per field (each row is a field)" : "",
               Inputs.FrameTimeGiven ? " (given)" : ""});
  AddWrapped(Report, "Baseline frames    : ",
             FrameRangesText(BaselineFrameRanges(Outcome, Inputs), ", ") + " (" +
                 Decimal(BaselineFrameCount(Outcome)) + " frames)");
  Report.Line({"Magnitude drop     : ", FixedNumber(Outcome.MagDrop, 3)})
      .Line({"Predicted duration : ", Answer(Outcome.PredictedSeconds, Outcome.FrameTimeMs)})
      .Line({"False-alarm rate α : ", GeneralNumber(Outcome.FalseAlarm)})
      .Line()
      .Line({"Baseline mean (B)  : ", FixedNumber(Outcome.BaselineMean, 1), Adu})
      .Line({"Noise σ            : ", FixedNumber(Outcome.Sigma, 1), Adu, " (trend removed)"})
      .Line({"Trend              : ", FixedNumber(Outcome.TrendSlope, 4), " ADU per frame"})
      .Line({"Autocorrelation    : ", Joined(Outcome.Autocorrelation, 1, 3)})
      .Line({"Noise model        : ", ArText(Outcome)})
      .Line({"AR coefficients    : ", Joined(Outcome.ArCoefficients, 0, 4)})
      .Line({"Innovation variance: ", FixedNumber(Outcome.InnovationRatio, 3),
             " σ² = ", FixedNumber(Outcome.InnovationVariance, 1), " ADU²"})
      .Line({"Event depth δ      : ", FixedNumber(Outcome.EventDepth, 1), Adu, " = ",
             FixedNumber(Outcome.EventDepthSigma, 2), " σ"})
      .Line();
  AddTable(Report, Outcome);
  Report.Line({Rule('-')})
      .Line({"Minimum detectable : ", Answer(Outcome.MinDetectableSeconds, Outcome.FrameTimeMs)})
      .Line({"90 % detection     : ", Answer(Outcome.P90Seconds, Outcome.FrameTimeMs)});
  AddPrediction(Report, Outcome);
  // The observed table and dip need at least one duration row.
  if (!Outcome.Durations.empty()) {
    Report.Line({Rule('-')});
    AddObservedTable(Report, Outcome);
    Report.Line();
    AddObservedDip(Report, Outcome, Inputs);
  }
  if (!Inputs.Warnings.empty()) Report.Line({Rule('-')});
  for (const std::string& Warning : Inputs.Warnings)
    AddWrapped(Report, "Warning            : ", Warning);
  // " (default)" is shown whenever the count equals the default, given or not.
  const bool DefaultTrials = Outcome.Trials == kDetDefaultTrials;
  Report.Line({Rule('-')})
      .Line({"Trials             : ", Decimal(Outcome.Trials), DefaultTrials ? " (default)" : "",
             " noise-only, as many with the event"})
      .Line({"Seed               : ", Decimal(Outcome.Seed)})
      .Line({"Why these trials   : τ to about ",
             FixedNumber(100 * ThresholdRelativeError(Outcome.FalseAlarm, Outcome.Trials), 2),
             " % (1 standard error),"})
      .Line({kIndent, "P to ±",
             FixedNumber(0.98 / std::sqrt(static_cast<double>(Outcome.Trials)), 4),
             " at most (95 %)"});
  AddWrapped(Report, "Intervals          : ",
             "Monte Carlo: Wilson score, 95 %; noise estimate: the 2.5-97.5 % range of P over "
             "bootstrap copies of the baseline, each refitted");
  Report.Line({Rule('-')});
  // These lines appear only when a results file was attempted. Saved tells which of the two
  // headings applies.
  if (Inputs.ResultsFile)
    Report.Line({Inputs.Saved ? "Results saved in file: " : "Results NOT saved, file error: "})
        .Line({*Inputs.ResultsFile})
        .Line({Rule('-')});
  Report.Line({"END."});
  return Report.Take();
}

}  // namespace nocturo
