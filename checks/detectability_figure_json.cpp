/*
 * Converts a detectability figure to and from the JSON of a chart request. WriteDetFigure splits
 * the per-duration rows into parallel series and writes the histogram, example, light curve and
 * dip as members and inner objects. DetFigureOf reads the same names back, refusing at the first
 * bad member: columns whose length differs from Seconds, whole numbers that are not whole or are
 * out of range, or a histogram without one edge more than its bins. Durations that may be absent
 * travel as not-a-number.
 */
#include "checks/detectability_figure_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace nocturo::chart_json {
namespace {

// Durations that have none (no duration detectable) are written as not-a-number.
double OrNaN(const std::optional<double>& Value) {
  return Value ? *Value : kNaN;
}

// The reverse of OrNaN, so a duration written as absent reads back as absent; any not-a-number
// read becomes absent.
std::optional<double> UnlessNaN(double Value) {
  if (std::isnan(Value)) return std::nullopt;
  return Value;
}

// The largest count a double holds exactly, or the largest size_t where that is smaller (a 32-bit
// build).
constexpr std::size_t kMostCount =
    static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 53, SIZE_MAX));

// A count or a place: a whole number from 0 to Most.
std::size_t WholeOf(const json& Object, const char* Name, std::size_t Most) {
  const json& Value = Member(Object, Name);
  // Only a value the JSON library holds as an unsigned integer passes, so a negative number or one
  // read as a floating value is refused. With Most = 100, both 0 and 100 are accepted, and 101 is
  // refused.
  if (!Value.is_number_unsigned() || Value.get<std::uint64_t>() > Most)
    Refuse(Quoted(Name) + " is not a whole number from 0 to " + std::to_string(Most));
  return static_cast<std::size_t>(Value.get<std::uint64_t>());
}

// The same for each value of a series.
std::vector<std::size_t> WholesOf(const std::vector<double>& Values, const char* Name,
                                  std::size_t Most) {
  std::vector<std::size_t> Wholes;
  Wholes.reserve(Values.size());
  for (const double Value : Values) {
    // Written as a negated range test so that not-a-number, for which every comparison is false,
    // is refused too. The values 3.0 and 0 pass, while 2.5, -1 and infinity fail; with Most at
    // most 2^53, the cast is exact.
    if (!(Value >= 0 && Value <= static_cast<double>(Most)) || Value != std::floor(Value))
      Refuse(Quoted(Name) + " holds something that is not a whole number from 0 to " +
             std::to_string(Most));
    Wholes.push_back(static_cast<std::size_t>(Value));
  }
  return Wholes;
}

void WriteExample(std::string& Text, const TDetExample& Example) {
  TObjectText Object(Text);
  Object.Scalar("Seconds", Example.Seconds);
  Object.Series("Values", Example.Values);
  Object.Scalar("EventStart", Example.EventStart);
  Object.Scalar("EventFrames", Example.EventFrames);
  Object.Value("Window", Example.Window);
  Object.Value("DetectedStart", Example.DetectedStart);
  Object.Scalar("Statistic", Example.Statistic);
  Object.Value("Detected", Example.Detected);
}

TDetExample ExampleOf(const TSeriesReader& Reader, const json& Object) {
  if (!Object.is_object()) Refuse("\"Example\" is not an object");
  TDetExample Example;
  Example.Seconds = ScalarOf(Object, "Seconds");
  Example.Values = Reader.SeriesOf(Object, "Values");
  Example.EventStart = ScalarOf(Object, "EventStart");
  Example.EventFrames = ScalarOf(Object, "EventFrames");
  // Both places may equal the series length, one past its last value.
  Example.Window = WholeOf(Object, "Window", Example.Values.size());
  Example.DetectedStart = WholeOf(Object, "DetectedStart", Example.Values.size());
  Example.Statistic = ScalarOf(Object, "Statistic");
  const json& Detected = Member(Object, "Detected");
  if (!Detected.is_boolean()) Refuse("\"Detected\" is not true or false");
  Example.Detected = Detected.get<bool>();
  return Example;
}

void WriteObserved(std::string& Text, const TDetObservedDip& Dip) {
  TObjectText Object(Text);
  Object.Value("FirstIndex", Dip.FirstIndex);
  Object.Value("LastIndex", Dip.LastIndex);
  Object.Scalar("Seconds", Dip.Seconds);
  Object.Scalar("Depth", Dip.Depth);
  Object.Scalar("PAdjusted", Dip.PAdjusted);
}

// The most significant dip within a light curve of Frames values.
TDetObservedDip ObservedOf(const json& Object, std::size_t Frames) {
  if (!Object.is_object()) Refuse("\"Observed\" is not an object");
  TDetObservedDip Dip;
  // Each index is checked against the light curve's length only, not against the other index.
  Dip.FirstIndex = WholeOf(Object, "FirstIndex", Frames);
  Dip.LastIndex = WholeOf(Object, "LastIndex", Frames);
  Dip.Seconds = ScalarOf(Object, "Seconds");
  Dip.Depth = ScalarOf(Object, "Depth");
  Dip.PAdjusted = ScalarOf(Object, "PAdjusted");
  return Dip;
}

// The light curve the run read, its trend and its most significant dip; requests written before
// the chart showed them have none.
void ReadRecording(const TSeriesReader& Reader, const json& Object, TDetFigure& Figure) {
  // Without "LightCurve", the whole group keeps its default values; with it, each member read
  // below is required.
  if (!Object.contains("LightCurve")) return;
  TDetOutcome& Outcome = Figure.Outcome;
  Figure.LightCurve = Reader.SeriesOf(Object, "LightCurve");
  Figure.FrameNumbers = Reader.SeriesOf(Object, "FrameNumbers");
  RequireSameLength(Figure.LightCurve.size(), Figure.FrameNumbers.size(), "LightCurve",
                    "FrameNumbers");
  Outcome.TrendSlope = ScalarOf(Object, "TrendSlope");
  Outcome.TrendIntercept = ScalarOf(Object, "TrendIntercept");
  Outcome.PredictedProbabilityNoiseLow = ScalarOf(Object, "NoiseLow");
  Outcome.PredictedProbabilityNoiseHigh = ScalarOf(Object, "NoiseHigh");
  Outcome.BootstrapRefits = WholeOf(Object, "BootstrapRefits", kMostCount);
  // Read after the light curve, whose length bounds the dip's indices.
  Outcome.Observed = ObservedOf(Member(Object, "Observed"), Figure.LightCurve.size());
}

}  // namespace

void WriteDetFigure(std::string& Text, const TDetFigure& Figure) {
  const TDetOutcome& Outcome = Figure.Outcome;
  std::vector<double> Seconds, Frames, Windows, Thresholds, Probability, Low, High;
  // Each row adds one entry to each series at the same position; DetFigureOf rebuilds the rows by
  // that position.
  for (const TDetDurationResult& Row : Outcome.Durations) {
    Seconds.push_back(Row.Seconds);
    Frames.push_back(Row.Frames);
    Windows.push_back(static_cast<double>(Row.Window));
    Thresholds.push_back(Row.Threshold);
    Probability.push_back(Row.Probability);
    Low.push_back(Row.ProbabilityLow);
    High.push_back(Row.ProbabilityHigh);
  }
  const TDetHistogram& Histogram = Outcome.NoiseHistogram;
  // Counts become doubles for the series writer; they stay exact up to 2^53, the bound the reader
  // puts on them.
  const std::vector<double> Counts(Histogram.Counts.begin(), Histogram.Counts.end());

  TObjectText Object(Text);
  Object.Value("FileName", Figure.FileName);
  Object.Scalar("FrameTimeMs", Outcome.FrameTimeMs);
  Object.Scalar("BaselineMean", Outcome.BaselineMean);
  Object.Scalar("EventDepth", Outcome.EventDepth);
  Object.Scalar("FalseAlarm", Outcome.FalseAlarm);
  Object.Scalar("PredictedSeconds", Outcome.PredictedSeconds);
  Object.Scalar("MinDetectableSeconds", OrNaN(Outcome.MinDetectableSeconds));
  Object.Scalar("P90Seconds", OrNaN(Outcome.P90Seconds));
  Object.Series("Seconds", Seconds);
  Object.Series("Frames", Frames);
  Object.Series("Windows", Windows);
  Object.Series("Thresholds", Thresholds);
  Object.Series("Probability", Probability);
  Object.Series("ProbabilityLow", Low);
  Object.Series("ProbabilityHigh", High);
  Object.Series("HistogramEdges", Histogram.Edges);
  Object.Series("HistogramCounts", Counts);
  WriteExample(Object.Inner("Example"), Outcome.Example);
  Object.Series("LightCurve", Figure.LightCurve);
  Object.Series("FrameNumbers", Figure.FrameNumbers);
  Object.Scalar("TrendSlope", Outcome.TrendSlope);
  Object.Scalar("TrendIntercept", Outcome.TrendIntercept);
  Object.Scalar("NoiseLow", Outcome.PredictedProbabilityNoiseLow);
  Object.Scalar("NoiseHigh", Outcome.PredictedProbabilityNoiseHigh);
  Object.Value("BootstrapRefits", Outcome.BootstrapRefits);
  WriteObserved(Object.Inner("Observed"), Outcome.Observed);
}

TDetFigure DetFigureOf(const TSeriesReader& Reader, const json& Object) {
  TDetFigure Figure;
  Figure.FileName = TextOf(Object, "FileName", Reader.Limits.TextBytes);
  TDetOutcome& Outcome = Figure.Outcome;
  Outcome.FrameTimeMs = ScalarOf(Object, "FrameTimeMs");
  Outcome.BaselineMean = ScalarOf(Object, "BaselineMean");
  Outcome.EventDepth = ScalarOf(Object, "EventDepth");
  Outcome.FalseAlarm = ScalarOf(Object, "FalseAlarm");
  Outcome.PredictedSeconds = ScalarOf(Object, "PredictedSeconds");
  Outcome.MinDetectableSeconds = UnlessNaN(ScalarOf(Object, "MinDetectableSeconds"));
  Outcome.P90Seconds = UnlessNaN(ScalarOf(Object, "P90Seconds"));

  // Seconds fixes the row count: each column read through Column must have its length, so the
  // indexing in the loop below stays in range.
  const std::vector<double> Seconds = Reader.SeriesOf(Object, "Seconds");
  const auto Column = [&](const char* Name) {
    std::vector<double> Values = Reader.SeriesOf(Object, Name);
    RequireSameLength(Seconds.size(), Values.size(), "Seconds", Name);
    return Values;
  };
  const std::vector<double> Frames = Column("Frames");
  const std::vector<std::size_t> Windows =
      WholesOf(Column("Windows"), "Windows", Reader.Limits.SeriesPoints);
  const std::vector<double> Thresholds = Column("Thresholds");
  const std::vector<double> Probability = Column("Probability");
  const std::vector<double> Low = Column("ProbabilityLow");
  const std::vector<double> High = Column("ProbabilityHigh");
  for (std::size_t I = 0; I < Seconds.size(); ++I) {
    TDetDurationResult Row;
    Row.Seconds = Seconds[I];
    Row.Frames = Frames[I];
    Row.Window = Windows[I];
    Row.Threshold = Thresholds[I];
    Row.Probability = Probability[I];
    Row.ProbabilityLow = Low[I];
    Row.ProbabilityHigh = High[I];
    Outcome.Durations.push_back(Row);
  }

  TDetHistogram& Histogram = Outcome.NoiseHistogram;
  Histogram.Edges = Reader.SeriesOf(Object, "HistogramEdges");
  Histogram.Counts =
      WholesOf(Reader.SeriesOf(Object, "HistogramCounts"), "HistogramCounts", kMostCount);
  // Both empty means no histogram. Otherwise edges must number bins plus one: 3 counts need 4
  // edges, 0 counts with 1 edge passes, and 0 counts with 2 edges is refused.
  if ((!Histogram.Counts.empty() || !Histogram.Edges.empty()) &&
      Histogram.Edges.size() != Histogram.Counts.size() + 1)
    Refuse("\"HistogramEdges\" does not hold one edge more than \"HistogramCounts\" has bins");
  // The example is required; "Example" must be an object, checked inside ExampleOf.
  Outcome.Example = ExampleOf(Reader, Member(Object, "Example"));
  // Last, because it only adds the optional recording members to the figure built above.
  ReadRecording(Reader, Object, Figure);
  return Figure;
}

}  // namespace nocturo::chart_json
