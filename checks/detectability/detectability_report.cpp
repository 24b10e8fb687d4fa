#include "checks/detectability/detectability_report.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "common/line_joiner.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

constexpr std::string_view kEqualLine =
    "===============================================================";
constexpr std::string_view kDashLine =
    "---------------------------------------------------------------";
constexpr std::string_view kCsvHeader =
    "Duration (s),Frames,Window,Threshold (ADU),Depth/Threshold,P,P low,P high,Hits,Trials";

std::string Decimal(std::uint64_t Value) {
  char Buffer[24];
  return {Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr};
}

std::string PadLeft(std::string Text, std::size_t Width) {
  if (Text.size() < Width) Text.insert(0, Width - Text.size(), ' ');
  return Text;
}

std::string Seconds(double Value) {
  return FixedNumber(Value, 3) + " s";
}

std::string Answer(const std::optional<double>& Value, double FrameTimeMs) {
  if (!Value) return "none";
  return Seconds(*Value) + " (" + FixedNumber(*Value * 1000 / FrameTimeMs, 2) + " frames)";
}

std::string Interval(double Low, double High) {
  return FixedNumber(Low, 4) + "-" + FixedNumber(High, 4);
}

std::string ArText(const TDetOutcome& Outcome) {
  if (Outcome.ArOrder == 0) return "white noise (AR(0)), chosen by AICc";
  return "AR(" + Decimal(Outcome.ArOrder) + "), Yule-Walker, order by AICc";
}

std::string Joined(const std::vector<double>& Values, std::size_t First, int Decimals) {
  std::string Text;
  for (std::size_t I = First; I < Values.size(); ++I) {
    if (!Text.empty()) Text += ' ';
    Text += FixedNumber(Values[I], Decimals);
  }
  return Text.empty() ? "none" : Text;
}

// "FIRST to LAST" per range: the file's frame numbers when known, else the light curve's indices.
std::string BaselineFramesText(const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  if (!Inputs.BaselineFrames.empty()) return Inputs.BaselineFrames;
  std::string Text;
  for (const TDetRange& Range : Outcome.Baseline) {
    if (!Text.empty()) Text += ", ";
    Text += Decimal(Range.First) + " to " + Decimal(Range.Last);
  }
  return Text;
}

std::size_t BaselineFrameCount(const TDetOutcome& Outcome) {
  std::size_t Count = 0;
  for (const TDetRange& Range : Outcome.Baseline) Count += Range.Last - Range.First + 1;
  return Count;
}

void AddTable(TLineJoiner& Report, const TDetOutcome& Outcome) {
  Report.Line({" Dur. (s)   Frames Window   τ (ADU)    δ/τ      P 95 % interval"});
  Report.Line({kDashLine});
  for (const TDetDurationResult& Row : Outcome.Durations)
    Report.Line({PadLeft(FixedNumber(Row.Seconds, 3), 9), PadLeft(FixedNumber(Row.Frames, 2), 9),
                 PadLeft(Decimal(Row.Window), 7), PadLeft(FixedNumber(Row.Threshold, 1), 10),
                 PadLeft(FixedNumber(Row.DepthOverThreshold, 2), 7),
                 PadLeft(FixedNumber(Row.Probability, 4), 7), " ",
                 Interval(Row.ProbabilityLow, Row.ProbabilityHigh)});
}

// What the run was asked, so that the file alone tells how to repeat it.
void AddSettingsRows(std::string& Text, const TDetOutcome& Outcome,
                     const TDetReportInputs& Inputs) {
  const auto Row = [&Text](std::string_view Label, std::string_view Value) {
    Text.append(Label).append(",").append(Value).append("\r\n");
  };
  if (Inputs.Aperture.empty())
    Row("Target object", "1");
  else
    Row("Target aperture", Inputs.Aperture);
  Row("Magnitude drop", GeneralNumber(Outcome.MagDrop));
  Row("Predicted duration (s)", GeneralNumber(Outcome.PredictedSeconds));
  Row("Baseline frames", BaselineFramesText(Outcome, Inputs));
  Row("False-alarm rate", GeneralNumber(Outcome.FalseAlarm));
  Row("Trials", Decimal(Outcome.Trials));
  Row("Seed", Decimal(Outcome.Seed));
  Row(Inputs.FrameTimeGiven ? "Frame time (ms) given" : "Frame time (ms)",
      GeneralNumber(Outcome.FrameTimeMs));
}

}  // namespace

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
  Report.Line({"DETECTABILITY BY EVENT DURATION"}).Line({kEqualLine});
  if (!Inputs.FileName.empty()) Report.Line({"Input              : ", Inputs.FileName});
  Report.Line({"Frames             : ", Decimal(Outcome.Frames)});
  if (Inputs.RowsLeftOut > 0)
    Report.Line({"Rows left out      : ", Decimal(Inputs.RowsLeftOut), " (signal anomalies)"});
  const std::string Baseline = BaselineFramesText(Outcome, Inputs);
  Report
      .Line({"Frame time         : ", FixedNumber(Outcome.FrameTimeMs, 3), " ms",
             Inputs.FieldRows ? " per field (each row is a field)" : "",
             Inputs.FrameTimeGiven ? " (given)" : ""})
      .Line({"Baseline frames    : ", Baseline, " (", Decimal(BaselineFrameCount(Outcome)),
             " frames)"})
      .Line({"Magnitude drop     : ", FixedNumber(Outcome.MagDrop, 3)})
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
  const bool DefaultTrials = Outcome.Trials == kDetDefaultTrials;
  Report.Line({kDashLine})
      .Line({"Minimum detectable : ", Answer(Outcome.MinDetectableSeconds, Outcome.FrameTimeMs)})
      .Line({"90 % detection     : ", Answer(Outcome.P90Seconds, Outcome.FrameTimeMs)})
      .Line({"Predicted, P       : ", FixedNumber(Outcome.PredictedProbability, 4), " (",
             Interval(Outcome.PredictedProbabilityLow, Outcome.PredictedProbabilityHigh), ")"})
      .Line({"Verdict            : ", VerdictText(Outcome.Verdict)})
      .Line({kDashLine})
      .Line({"Trials             : ", Decimal(Outcome.Trials), DefaultTrials ? " (default)" : "",
             " noise-only, as many with the event"})
      .Line({"Seed               : ", Decimal(Outcome.Seed)})
      .Line({"Why these trials   : τ to about ",
             FixedNumber(100 * ThresholdRelativeError(Outcome.FalseAlarm, Outcome.Trials), 2),
             " % (1 standard error),"})
      .Line({"                     P to ±",
             FixedNumber(0.98 / std::sqrt(static_cast<double>(Outcome.Trials)), 4),
             " at most (95 %)"})
      .Line({"Intervals          : Wilson score, 95 %"})
      .Line({kDashLine});
  if (Inputs.ResultsFile)
    Report.Line({Inputs.Saved ? "Results saved in file: " : "Results NOT saved, file error: "})
        .Line({*Inputs.ResultsFile})
        .Line({kDashLine});
  Report.Line({"END."});
  return Report.Take();
}

std::string DetectabilityResultsCsv(const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  const auto Optional = [](const std::optional<double>& Value) {
    return Value ? GeneralNumber(*Value) : std::string("none");
  };
  std::string Text(kCsvHeader);
  Text += "\r\n";
  for (const TDetDurationResult& Row : Outcome.Durations) {
    for (const double Value :
         {Row.Seconds, Row.Frames, static_cast<double>(Row.Window), Row.Threshold,
          Row.DepthOverThreshold, Row.Probability, Row.ProbabilityLow})
      Text.append(GeneralNumber(Value)).append(",");
    Text.append(GeneralNumber(Row.ProbabilityHigh))
        .append(",")
        .append(Decimal(Row.Hits))
        .append(",")
        .append(Decimal(Outcome.Trials))
        .append("\r\n");
  }
  Text.append("Minimum detectable (s),")
      .append(Optional(Outcome.MinDetectableSeconds))
      .append("\r\n");
  Text.append("90% detection (s),").append(Optional(Outcome.P90Seconds)).append("\r\n");
  Text.append("Predicted (s),").append(GeneralNumber(Outcome.PredictedSeconds)).append("\r\n");
  Text.append("Predicted P,").append(GeneralNumber(Outcome.PredictedProbability)).append("\r\n");
  Text.append("Verdict,").append(VerdictText(Outcome.Verdict)).append("\r\n");
  AddSettingsRows(Text, Outcome, Inputs);
  return Text;
}

}  // namespace nocturo
