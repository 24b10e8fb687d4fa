/*
 * Turns a check run's figures into ordered JSON and flattens that JSON into the cells of a summary
 * table; it also provides base64 and CSV field text. SummaryJson picks a per-kind builder through
 * std::visit, and every builder passes its doubles through Number so that not-a-number and the
 * infinities stay expressible in JSON. SummaryColumns derives a kind's column names from the key
 * order of the JSON of an empty summary of that kind. SummaryCell then reads one column back from
 * any run's JSON, so the two must agree on the "observed_" and "ledN_" naming.
 */
#include "cli/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/csv_fields.h"

namespace nocturo {

namespace {

using json = TJson;

// JSON has no not-a-number nor infinity: not-a-number stands as null, the infinities as the
// texts "Infinity" and "-Infinity", so that the two are told apart as the reports tell them.
json Number(double Value) {
  if (std::isnan(Value)) return nullptr;
  if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
  return Value;
}

// The order of the keys here is the order of the summary table's columns, because TJson keeps
// insertion order.
json CosJson(const TCosSummary& S) {
  return {{"mag_drop", Number(S.MagDrop)},
          {"total_frames", S.TotalFrames},
          {"valid_frames", S.ValidFrames},
          {"anomalies", S.Anomalies},
          {"mean", Number(S.Mean)},
          {"std_dev", Number(S.StdDev)},
          {"threshold_2sigma", Number(S.Threshold2Sigma)},
          {"threshold_3sigma", Number(S.Threshold3Sigma)},
          {"occulted", Number(S.Occulted)},
          {"drop_sigma", Number(S.DropSigma)},
          {"conclusion", S.Conclusion}};
}

json CtsJson(const TCtsSummary& S) {
  // The dropped frames form an array of objects, so SummaryColumns gives them no column; they
  // appear only in the JSON output.
  json Dropped = json::array();
  for (const TCtsDroppedFrame& Frame : S.DroppedFrames)
    Dropped.push_back(
        {{"frame", Frame.Frame}, {"time", Frame.Time}, {"delta_ms", Number(Frame.DeltaMs)}});
  return {{"exposure_ms", Number(S.ExposureMs)},
          {"total_frames", S.TotalFrames},
          {"stats_frames", S.StatsFrames},
          {"mean_ms", Number(S.MeanMs)},
          {"std_dev_ms", Number(S.StdDevMs)},
          {"max_ms", Number(S.MaxMs)},
          {"min_ms", Number(S.MinMs)},
          {"jitter_3sigma_ms", Number(S.Jitter3SigmaMs)},
          {"jitter_count", S.JitterCount},
          {"dropped_count", S.DroppedCount},
          {"frames_lost", S.FramesLost},
          {"bad_stamps", S.BadStamps},
          {"anomalies", S.Anomalies},
          {"dropped_frames", std::move(Dropped)}};
}

json LedJson(const TAqdLedSummary& Led) {
  // An LED whose analysis failed carries only its number and its error, so that LED's figure cells
  // in the table come out empty.
  if (!Led.Error.empty()) return {{"led", Led.Led}, {"error", Led.Error}};
  return {{"led", Led.Led},
          {"threshold", Number(Led.Threshold)},
          {"y", Number(Led.StartingY)},
          {"pulses", Led.Pulses},
          {"mean_ms", Number(Led.MeanMs)},
          {"std_dev_ms", Number(Led.StdDevMs)},
          {"jitter_ms", Number(Led.JitterMs)},
          {"max_ms", Number(Led.MaxMs)},
          {"min_ms", Number(Led.MinMs)}};
}

json AqdJson(const TAqdSummary& S) {
  json PerLed = json::array();
  for (const TAqdLedSummary& Led : S.PerLed) PerLed.push_back(LedJson(Led));
  // The regression key is written even when there is no fit, as null. SummaryColumns skips it by
  // name, since null counts as a scalar, and SummaryCell reads slope, intercept and r_squared
  // inside it.
  json Regression = nullptr;
  if (S.Regressed)
    Regression = {{"slope", Number(S.Slope)},
                  {"intercept", Number(S.Intercept)},
                  {"r_squared", Number(S.RSquared)}};
  return {{"leds", S.Leds},
          {"duration_s", Number(S.DurationS)},
          {"exposure_ms", Number(S.ExposureMs)},
          {"per_led", std::move(PerLed)},
          {"regression", std::move(Regression)}};
}

json Optional(const std::optional<double>& Value) {
  return Value ? Number(*Value) : json(nullptr);
}

// A frame number as the file writes it: a whole number as an integer.
json FrameJson(double Frame) {
  constexpr double kWholeLimit = 9007199254740992.0;  // 2^53
  // The bound keeps the cast within int64 range and exact: 12.0 is written as 12, while 12.5, or a
  // whole number of 2^53 or more, goes through Number as a double.
  if (Frame == std::floor(Frame) && std::fabs(Frame) < kWholeLimit)
    return static_cast<std::int64_t>(Frame);
  return Number(Frame);
}

json ObservedJson(const TDetSummary& Summary) {
  const TDetObservedDip& Dip = Summary.Outcome.Observed;
  // No magnitude drop for a dip deeper than the whole signal.
  return {{"first_frame", FrameJson(Summary.Frames.Observed.First)},
          {"last_frame", FrameJson(Summary.Frames.Observed.Last)},
          {"seconds", Number(Dip.Seconds)},
          {"depth", Number(Dip.Depth)},
          {"mag_drop", std::isinf(Dip.MagDrop) ? json(nullptr) : Number(Dip.MagDrop)},
          {"p_value", Number(Dip.PValue)},
          {"p_adjusted", Number(Dip.PAdjusted)},
          {"in_baseline", Dip.InBaseline}};
}

json DetJson(const TDetSummary& Summary) {
  const TDetOutcome& S = Summary.Outcome;
  json Coefficients = json::array();
  for (const double Value : S.ArCoefficients) Coefficients.push_back(Number(Value));
  json Durations = json::array();
  for (const TDetDurationResult& Row : S.Durations)
    Durations.push_back({{"seconds", Number(Row.Seconds)},
                         {"frames", Number(Row.Frames)},
                         {"threshold", Number(Row.Threshold)},
                         {"probability", Number(Row.Probability)},
                         {"probability_low", Number(Row.ProbabilityLow)},
                         {"probability_high", Number(Row.ProbabilityHigh)},
                         {"observed_statistic", Number(Row.ObservedStatistic)},
                         {"observed_p_value", Number(Row.ObservedPValue)}});
  // Each baseline range is a two-element array [first, last].
  json Baseline = json::array();
  for (const TDetFrameRange& Range : Summary.Frames.Baseline)
    Baseline.push_back({FrameJson(Range.First), FrameJson(Range.Last)});
  return {{"frames", S.Frames},
          {"frame_time_ms", Number(S.FrameTimeMs)},
          {"baseline", std::move(Baseline)},
          {"baseline_mean", Number(S.BaselineMean)},
          {"sigma", Number(S.Sigma)},
          {"ar_order", S.ArOrder},
          {"ar_coefficients", std::move(Coefficients)},
          {"mag_drop", Number(S.MagDrop)},
          {"event_depth", Number(S.EventDepth)},
          {"false_alarm", Number(S.FalseAlarm)},
          {"trials", S.Trials},
          {"seed", S.Seed},
          {"durations", std::move(Durations)},
          {"min_detectable_seconds", Optional(S.MinDetectableSeconds)},
          {"p90_seconds", Optional(S.P90Seconds)},
          {"predicted_seconds", Number(S.PredictedSeconds)},
          {"predicted_probability", Number(S.PredictedProbability)},
          {"predicted_probability_noise_low", Number(S.PredictedProbabilityNoiseLow)},
          {"predicted_probability_noise_high", Number(S.PredictedProbabilityNoiseHigh)},
          {"verdict", VerdictText(S.Verdict)},
          {"observed", ObservedJson(Summary)},
          {"warnings", Summary.Warnings}};
}

// SummaryColumns and SummaryCell share this prefix, so a column name always maps back to its field
// of "observed".
constexpr std::string_view kObservedPrefix = "observed_";

// The order here gives the order of each LED's columns; "error" is listed too, because a failed
// LED has only that field.
constexpr std::string_view kLedFields[] = {"threshold", "y",      "pulses", "mean_ms", "std_dev_ms",
                                           "jitter_ms", "max_ms", "min_ms", "error"};

}  // namespace

json SummaryJson(const std::optional<TCheckSummary>& Summary) {
  if (!Summary) return nullptr;
  return std::visit(
      [](const auto& Figures) -> json {
        using T = std::decay_t<decltype(Figures)>;
        if constexpr (std::is_same_v<T, TCosSummary>) return CosJson(Figures);
        if constexpr (std::is_same_v<T, TCtsSummary>) return CtsJson(Figures);
        if constexpr (std::is_same_v<T, TAqdSummary>) return AqdJson(Figures);
        if constexpr (std::is_same_v<T, TDetSummary>) return DetJson(Figures);
      },
      *Summary);
}

std::vector<std::string> SummaryColumns(TCheckKind Kind) {
  // The scalar fields of the check's JSON summary; a LED's fields are flattened.
  std::vector<std::string> Columns;
  // The empty summary's per_led array holds no LEDs, so the columns for LEDs 1 to 3 and for the
  // regression are appended by hand further down.
  const json Empty = SummaryJson(EmptySummary(Kind));
  for (const auto& [Name, Value] : Empty.items())
    if (!Value.is_array() && !Value.is_object() && Name != "regression") Columns.push_back(Name);
  // The light curve's most significant dip, its fields prefixed "observed_".
  if (Kind == TCheckKind::Detectability)
    for (const auto& [Name, Value] : Empty["observed"].items())
      Columns.push_back(std::string(kObservedPrefix) + Name);
  if (Kind != TCheckKind::AcquisitionDelay) return Columns;
  for (int Led = 1; Led <= 3; ++Led)
    for (const std::string_view Field : kLedFields)
      Columns.push_back("led" + std::to_string(Led) + "_" + std::string(Field));
  for (const char* Field : {"slope", "intercept", "r_squared"}) Columns.emplace_back(Field);
  return Columns;
}

// Lookups run in a fixed order: a top-level key, then a field of "observed", then an LED field,
// then a regression field. Example: "led2_mean_ms" has no top-level key and Column[4] is '_', so
// the value is the "mean_ms" field of the per_led entry whose "led" is 2.
std::string SummaryCell(const json& Summary, const std::string& Column) {
  if (!Summary.is_object()) return {};
  const json* Value = nullptr;
  if (const auto Found = Summary.find(Column); Found != Summary.end()) {
    Value = &*Found;
  } else if (const auto Observed = Summary.find("observed");
             Column.starts_with(kObservedPrefix) && Observed != Summary.end() &&
             Observed->is_object() && Observed->contains(Column.substr(kObservedPrefix.size()))) {
    Value = &(*Observed)[Column.substr(kObservedPrefix.size())];
  } else if (Column.starts_with("led") && Column.size() > 5 && Column[4] == '_') {
    // "ledN_field": the field of LED N in per_led.
    const auto PerLed = Summary.find("per_led");
    if (PerLed != Summary.end())
      for (const json& Led : *PerLed)
        if (Led.value("led", 0) == Column[3] - '0' && Led.contains(Column.substr(5)))
          Value = &Led[Column.substr(5)];
  } else if (const auto Regression = Summary.find("regression"); Regression != Summary.end() &&
                                                                 Regression->is_object() &&
                                                                 Regression->contains(Column)) {
    Value = &(*Regression)[Column];
  }
  // A null and a missing field give the same empty cell. Strings come out unquoted, so "Infinity"
  // and the conclusion appear as plain text.
  if (Value == nullptr || Value->is_null()) return {};
  if (Value->is_string()) return Value->get<std::string>();
  return Value->dump();
}

std::string Base64(std::string_view Bytes) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string Text;
  // This is the exact output length: 4 bytes make two groups of 4 digits, 8 characters in all.
  Text.reserve((Bytes.size() + 2) / 3 * 4);
  for (std::size_t I = 0; I < Bytes.size(); I += 3) {
    const std::size_t Count = std::min<std::size_t>(3, Bytes.size() - I);
    std::uint32_t Group = 0;
    for (std::size_t K = 0; K < 3; ++K)
      Group = Group << 8 | (K < Count ? static_cast<unsigned char>(Bytes[I + K]) : 0U);
    for (std::size_t K = 0; K < 4; ++K)
      Text += K <= Count ? kDigits[(Group >> (18 - 6 * K)) & 0x3F] : '=';
  }
  return Text;
}

std::string CsvField(std::string_view Field) {
  return CsvFieldText(Field, TCsvQuoting::SeparatorsAndLineBreaks);
}

}  // namespace nocturo
