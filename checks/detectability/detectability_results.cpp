// The results file of a detectability run: a comma-separated table of the durations, then
// label,value rows. Others read these files: rows and columns are only ever added after the
// existing ones.
#include <optional>

#include "checks/detectability/detectability_report.h"
#include "common/csv_fields.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// Names thirteen columns in the order in which AddDurationRows writes each row's thirteen values;
// a new column means changing both, at the end.
constexpr std::string_view kCsvHeader =
    "Duration (s),Frames,Window,Threshold (ADU),Depth/Threshold,P,P low,P high,Hits,Trials,"
    "Observed (ADU),Observed p,Predicted";

// Appends label,value rows, each ending CR LF, to a string it refers to but does not own, so that
// string must outlive it. Only the value goes through CSV quoting, so an aperture or a warning
// containing commas or line breaks stays one field.
class TRows {
 public:
  explicit TRows(std::string& Text) : Text(Text) {}
  void Row(std::string_view Label, std::string_view Value) {
    Text.append(Label).append(",");
    AppendCsvField(Text, Value, TCsvQuoting::SeparatorsAndLineBreaks);
    Text.append("\r\n");
  }
  void Number(std::string_view Label, double Value) { Row(Label, GeneralNumber(Value)); }
  void Count(std::string_view Label, std::uint64_t Value) { Row(Label, DecimalText(Value)); }

 private:
  std::string& Text;
};

void AddDurationRows(std::string& Text, const TDetOutcome& Outcome) {
  for (const TDetDurationResult& Row : Outcome.Durations) {
    // Duration rows are written straight into Text rather than through TRows, as they have many
    // columns; Window is cast to double so that all eight values share one GeneralNumber loop,
    // each followed by a comma.
    for (const double Value :
         {Row.Seconds, Row.Frames, static_cast<double>(Row.Window), Row.Threshold,
          Row.DepthOverThreshold, Row.Probability, Row.ProbabilityLow, Row.ProbabilityHigh})
      Text.append(GeneralNumber(Value)).append(",");
    AppendDecimal(Text, Row.Hits);
    Text.append(",");
    // The run's trial count is repeated on every duration row.
    AppendDecimal(Text, Outcome.Trials);
    Text.append(",")
        .append(GeneralNumber(Row.ObservedStatistic))
        .append(",")
        .append(GeneralNumber(Row.ObservedPValue))
        .append(Row.Predicted ? ",yes\r\n" : ",no\r\n");
  }
}

// What the run was asked, so that the file alone tells how to repeat it.
void AddSettingsRows(TRows& Rows, const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  // An empty aperture means object 1 of a Tangra export, so the row's label changes too.
  if (Inputs.Aperture.empty())
    Rows.Row("Target object", "1");
  else
    Rows.Row("Target aperture", Inputs.Aperture);
  Rows.Number("Magnitude drop", Outcome.MagDrop);
  Rows.Number("Predicted duration (s)", Outcome.PredictedSeconds);
  Rows.Row("Baseline frames", FrameRangesText(BaselineFrameRanges(Outcome, Inputs), "; "));
  Rows.Number("False-alarm rate", Outcome.FalseAlarm);
  Rows.Count("Trials", Outcome.Trials);
  Rows.Count("Seed", Outcome.Seed);
  // The label changes when the user typed the frame time, so a reader can tell it was not read
  // from the times.
  Rows.Number(Inputs.FrameTimeGiven ? "Frame time (ms) given" : "Frame time (ms)",
              Outcome.FrameTimeMs);
}

// The noise estimate's interval and the light curve's most significant dip.
void AddLaterRows(TRows& Rows, const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  Rows.Number("Predicted P noise low", Outcome.PredictedProbabilityNoiseLow);
  Rows.Number("Predicted P noise high", Outcome.PredictedProbabilityNoiseHigh);
  Rows.Count("Bootstrap refits", Outcome.BootstrapRefits);
  Rows.Count("Bootstrap trials", Outcome.BootstrapTrials);
  // The observed dip rows are written only when the run has duration rows.
  if (!Outcome.Durations.empty()) {
    const TDetObservedDip& Dip = Outcome.Observed;
    // When Inputs.Frames is set, the file's own frame numbers are written; otherwise the light
    // curve's indices, as doubles.
    Rows.Number("Observed dip first frame", Inputs.Frames ? Inputs.Frames->Observed.First
                                                          : static_cast<double>(Dip.FirstIndex));
    Rows.Number("Observed dip last frame",
                Inputs.Frames ? Inputs.Frames->Observed.Last : static_cast<double>(Dip.LastIndex));
    Rows.Number("Observed dip duration (s)", Dip.Seconds);
    Rows.Number("Observed dip depth (ADU)", Dip.Depth);
    Rows.Number("Observed dip magnitude drop", Dip.MagDrop);
    Rows.Number("Observed dip p", Dip.PValue);
    Rows.Number("Observed dip p adjusted", Dip.PAdjusted);
    Rows.Row("Observed dip in baseline", Dip.InBaseline ? "yes" : "no");
  }
  for (const std::string& Warning : Inputs.Warnings) Rows.Row("Warning", Warning);
}

}  // namespace

std::string DetectabilityResultsCsv(const TDetOutcome& Outcome, const TDetReportInputs& Inputs) {
  // An empty answer is written as "none", a number otherwise.
  const auto Optional = [](const std::optional<double>& Value) {
    return Value ? GeneralNumber(*Value) : std::string("none");
  };
  std::string Text(kCsvHeader);
  Text += "\r\n";
  AddDurationRows(Text, Outcome);
  // TRows is made after the duration rows so that its label rows follow them in the same Text, in
  // a fixed order: answers, settings, then the later rows.
  TRows Rows(Text);
  Rows.Row("Minimum detectable (s)", Optional(Outcome.MinDetectableSeconds));
  Rows.Row("90% detection (s)", Optional(Outcome.P90Seconds));
  Rows.Number("Predicted (s)", Outcome.PredictedSeconds);
  Rows.Number("Predicted P", Outcome.PredictedProbability);
  Rows.Row("Verdict", VerdictText(Outcome.Verdict));
  AddSettingsRows(Rows, Outcome, Inputs);
  AddLaterRows(Rows, Outcome, Inputs);
  return Text;
}

}  // namespace nocturo
