// The detectability figure in a chart request: a run's outcome comes back with every number the
// chart draws, and a request whose parts do not fit together is refused.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "checks/check_figures_json.h"
#include "checks/detectability/detectability.h"
#include "common/nocturo_error.h"

namespace nocturo {
namespace {

// Turns each double into its 64-bit pattern, so EXPECT_EQ compares to the bit: plain == would call
// -0.0 equal to 0.0 and a not-a-number unequal to itself.
std::vector<std::uint64_t> Bits(const std::vector<double>& Values) {
  std::vector<std::uint64_t> Result;
  for (const double Value : Values) Result.push_back(std::bit_cast<std::uint64_t>(Value));
  return Result;
}

// A short run on a light curve of a steady star with a ripple for noise.
TDetFigure RunFigure() {
  // 240 frames of about 5,000 with a ripple of at most 150 + 90 = 240 either way; at the 0.04 s
  // frame time passed below, that is 9.6 s of recording.
  std::vector<double> Curve;
  for (int Frame = 0; Frame < 240; ++Frame)
    Curve.push_back(5000 + 150 * std::sin(Frame * 2.1) + 90 * std::cos(Frame * 0.7));
  TDetOptions Options;
  Options.MagDrop = 0.2;
  Options.PredictedSeconds = 0.2;
  Options.Trials = 2000;
  Options.Threads = 1;
  // The outcome comes from a real run, so the round trip is tried on numbers the check produces;
  // FrameNumbers starts empty and is then filled with 100, 100.5, 101, ... so non-integer frame
  // numbers are carried too.
  TDetFigure Figure{"rec.csv", RunDetectability(Curve, 0.04, Options), Curve, {}};
  for (int Frame = 0; Frame < 240; ++Frame) Figure.FrameNumbers.push_back(100 + Frame * 0.5);
  // The dip is set by hand: indices 120 to 124 are five frames, 5 × 0.04 s = 0.2 s, and each field
  // gets a distinct value that can be recognised after the round trip.
  Figure.Outcome.Observed = {
      .FirstIndex = 120, .LastIndex = 124, .Seconds = 0.2, .Depth = 412.5, .PAdjusted = 0.0042};
  Figure.Outcome.PredictedProbabilityNoiseLow = 0.41;
  Figure.Outcome.PredictedProbabilityNoiseHigh = 0.93;
  Figure.Outcome.BootstrapRefits = 200;
  return Figure;
}

// Writes the figure to JSON, reads it back and compares every field the chart draws: doubles by
// their bits, counts, windows and flags by value.
TEST(DetectabilityChartRequest, ARunComesBackWithWhatItsChartDraws) {
  const TDetFigure Sent = RunFigure();
  const TChartRequest Got =
      ChartRequestFromJson(ChartRequestToJson({"detectability", "Detectability", Sent}));
  EXPECT_EQ(Got.Check, "detectability");
  const auto& Back = std::get<TDetFigure>(Got.Figure);
  EXPECT_EQ(Back.FileName, "rec.csv");
  const TDetOutcome& A = Sent.Outcome;
  const TDetOutcome& B = Back.Outcome;
  // ASSERT rather than EXPECT: on a length mismatch the loop below would index past the end of B's
  // durations.
  ASSERT_EQ(A.Durations.size(), B.Durations.size());
  for (std::size_t I = 0; I < A.Durations.size(); ++I) {
    const TDetDurationResult& X = A.Durations[I];
    const TDetDurationResult& Y = B.Durations[I];
    EXPECT_EQ(Bits({X.Seconds, X.Frames, X.Threshold, X.Probability, X.ProbabilityLow,
                    X.ProbabilityHigh}),
              Bits({Y.Seconds, Y.Frames, Y.Threshold, Y.Probability, Y.ProbabilityLow,
                    Y.ProbabilityHigh}))
        << "duration " << I;
    EXPECT_EQ(X.Window, Y.Window);
  }
  EXPECT_EQ(Bits({A.FrameTimeMs, A.BaselineMean, A.EventDepth, A.FalseAlarm, A.PredictedSeconds}),
            Bits({B.FrameTimeMs, B.BaselineMean, B.EventDepth, B.FalseAlarm, B.PredictedSeconds}));
  EXPECT_EQ(A.MinDetectableSeconds, B.MinDetectableSeconds);
  EXPECT_EQ(A.P90Seconds, B.P90Seconds);
  EXPECT_EQ(Bits(A.NoiseHistogram.Edges), Bits(B.NoiseHistogram.Edges));
  EXPECT_EQ(A.NoiseHistogram.Counts, B.NoiseHistogram.Counts);
  EXPECT_EQ(Bits(A.Example.Values), Bits(B.Example.Values));
  EXPECT_EQ(
      Bits({A.Example.Seconds, A.Example.EventStart, A.Example.EventFrames, A.Example.Statistic}),
      Bits({B.Example.Seconds, B.Example.EventStart, B.Example.EventFrames, B.Example.Statistic}));
  EXPECT_EQ(A.Example.Window, B.Example.Window);
  EXPECT_EQ(A.Example.DetectedStart, B.Example.DetectedStart);
  EXPECT_EQ(A.Example.Detected, B.Example.Detected);
  // The recording's panel: the light curve, its numbers, its trend and its dip.
  EXPECT_EQ(Bits(Sent.LightCurve), Bits(Back.LightCurve));
  EXPECT_EQ(Bits(Sent.FrameNumbers), Bits(Back.FrameNumbers));
  EXPECT_EQ(Bits({A.TrendSlope, A.TrendIntercept, A.PredictedProbabilityNoiseLow,
                  A.PredictedProbabilityNoiseHigh, A.Observed.Seconds, A.Observed.Depth,
                  A.Observed.PAdjusted}),
            Bits({B.TrendSlope, B.TrendIntercept, B.PredictedProbabilityNoiseLow,
                  B.PredictedProbabilityNoiseHigh, B.Observed.Seconds, B.Observed.Depth,
                  B.Observed.PAdjusted}));
  EXPECT_EQ(B.BootstrapRefits, 200U);
  EXPECT_EQ(B.Observed.FirstIndex, 120U);
  EXPECT_EQ(B.Observed.LastIndex, 124U);

  // No duration detectable: the answers that do not exist stay absent.
  TDetFigure None = Sent;
  // Reset so that an empty optional is shown to be written as absent and read back empty, not as
  // zero or any other number.
  None.Outcome.MinDetectableSeconds.reset();
  None.Outcome.P90Seconds.reset();
  const auto NoneBack = std::get<TDetFigure>(
      ChartRequestFromJson(ChartRequestToJson({"detectability", "", None})).Figure);
  EXPECT_FALSE(NoneBack.Outcome.MinDetectableSeconds);
  EXPECT_FALSE(NoneBack.Outcome.P90Seconds);
}

// Starts from a small figure whose parts agree and proves it reads; each case then breaks one JSON
// fragment, and the broken request must throw a TNocturoError whose message contains the given
// text.
TEST(DetectabilityChartRequest, RefusesPartsThatDoNotFitTogether) {
  TDetFigure Figure;
  // Three durations with whole-number windows 1, 2 and 5 and three thresholds; the cases change a
  // window to 2.5 and cut the thresholds to two.
  Figure.Outcome.Durations = {{.Seconds = 0.04, .Frames = 1, .Window = 1, .Threshold = 3},
                              {.Seconds = 0.08, .Frames = 2, .Window = 2, .Threshold = 2},
                              {.Seconds = 0.2, .Frames = 5, .Window = 5, .Threshold = 1.5}};
  // Four edges and three counts; the cases that add a fourth count or make one negative must be
  // refused.
  Figure.Outcome.NoiseHistogram = {{0, 1, 2, 4}, {5, 7, 1}};
  Figure.Outcome.Example.Values = {1, 5, 3};
  Figure.Outcome.Example.Window = 2;
  Figure.LightCurve = {10, 9, 11, 10};
  Figure.FrameNumbers = {1, 2, 3, 4};
  // 3 is the last index of the four-point light curve; the case that moves it to 5 must be refused
  // naming "LastIndex".
  Figure.Outcome.Observed.LastIndex = 3;
  const std::string Json = ChartRequestToJson({"detectability", "", Figure});
  ASSERT_NO_THROW(ChartRequestFromJson(Json));
  // Replaces only the first match. A missing fragment is flagged by the EXPECT and leaves the JSON
  // unchanged, which then reads and triggers ADD_FAILURE too, so a mistyped case cannot pass
  // quietly.
  const auto Replaced = [&Json](const std::string& From, const std::string& To) {
    const std::size_t At = Json.find(From);
    EXPECT_NE(At, std::string::npos) << From << " in " << Json;
    return At == std::string::npos ? Json : std::string(Json).replace(At, From.size(), To);
  };
  const std::pair<std::string, const char*> Cases[] = {
      {Replaced(R"("Windows":"1 2 5")", R"("Windows":"1 2.5 5")"), "\"Windows\""},
      {Replaced(R"("Thresholds":"3 2 1.5")", R"("Thresholds":"3 2")"), "differ in length"},
      {Replaced(R"("HistogramCounts":"5 7 1")", R"("HistogramCounts":"5 7 1 9")"), "one edge more"},
      {Replaced(R"("HistogramCounts":"5 7 1")", R"("HistogramCounts":"5 -7 1")"),
       "\"HistogramCounts\""},
      {Replaced(R"("Window":2)", R"("Window":4)"), "\"Window\""},
      {Replaced(R"("Detected":false)", R"("Detected":0)"), "\"Detected\""},
      {Replaced(R"("FileName":"",)", ""), "\"FileName\" is missing"},
      {Replaced(R"("LightCurve":"10 9 11 10")", R"("LightCurve":"10 9 11")"), "differ in length"},
      {Replaced(R"("LastIndex":3)", R"("LastIndex":5)"), "\"LastIndex\""},
  };
  // Only TNocturoError is caught; a request that reads fails through ADD_FAILURE, and any other
  // exception escapes and fails the test.
  for (const auto& [Text, Says] : Cases) {
    try {
      ChartRequestFromJson(Text);
      ADD_FAILURE() << "read: " << Text;
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Says), std::string::npos) << Error.what();
    }
  }
}

}  // namespace
}  // namespace nocturo
