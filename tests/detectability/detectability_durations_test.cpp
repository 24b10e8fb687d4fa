// The run's durations: random event starts make P a smooth function of the duration, and a
// duration's figures do not depend on the other durations asked.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "checks/detectability/detectability.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

constexpr double kFrame = 0.04;  // seconds

TDetOptions Asked(double MagDrop, double PredictedFrames, std::vector<double> Frames,
                  std::size_t Trials) {
  TDetOptions Options;
  Options.MagDrop = MagDrop;
  Options.PredictedSeconds = PredictedFrames * kFrame;
  for (const double Value : Frames) Options.DurationSeconds.push_back(Value * kFrame);
  Options.Trials = Trials;
  Options.Threads = 2;
  return Options;
}

TEST(DetectabilityDurations, PAtWholeFramesIsPJustBeyondThem) {
  // Events aligned with the frames at whole durations would be found far more often than events
  // a thousandth of a frame longer; starting at random times, both are found as often.
  const std::vector<double> Curve = test::Ar1Curve(400, 1000, 20, 0, 21);
  constexpr std::size_t kTrials = 20000;
  const struct {
    double Frames;
    double Beyond;
    double MagDrop;  // for a P well inside (0, 1)
  } Cases[] = {{1, 1.001, 0.13}, {3, 3.003, 0.06}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Frames);
    const TDetOutcome Outcome = RunDetectability(
        Curve, kFrame, Asked(Case.MagDrop, Case.Frames, {Case.Frames, Case.Beyond}, kTrials));
    ASSERT_EQ(Outcome.Durations.size(), 2u);
    const double Whole = Outcome.Durations[0].Probability;
    EXPECT_GT(Whole, 0.2);
    EXPECT_LT(Whole, 0.8);
    const double Error = std::sqrt(2 * Whole * (1 - Whole) / kTrials);
    EXPECT_NEAR(Whole, Outcome.Durations[1].Probability, 4 * Error);
  }
  // The example of a whole number of frames starts between frames too.
  const TDetExample Example = RunDetectability(Curve, kFrame, Asked(0.085, 3, {3}, 1000)).Example;
  EXPECT_EQ(Example.EventFrames, 3);
  EXPECT_NE(Example.EventStart, std::floor(Example.EventStart));
}

TEST(DetectabilityDurations, ADurationHasTheSameFiguresInAnyList) {
  // The same seed and duration: the same τ, hits and own statistic whatever else is looked at,
  // the default grid included; the prediction's row is marked, once.
  const std::vector<double> Curve = test::Ar1Curve(300, 2000, 30, 0.5, 4);
  const double MagDrop = 0.06;  // P about 0.5 at 3 frames
  const TDetOptions Lists[] = {
      Asked(MagDrop, 3, {3}, 3000), Asked(MagDrop, 5, {1, 3, 8}, 3000),
      Asked(MagDrop, 5.5, {20, 3, 5.5}, 3000),
      Asked(MagDrop, 3, {}, 3000),  // the grid, the prediction in place of its 3-frame point
  };
  std::vector<TDetDurationResult> Rows;
  for (const TDetOptions& Options : Lists) {
    const TDetOutcome Outcome = RunDetectability(Curve, kFrame, Options);
    std::size_t Marked = 0;
    for (const TDetDurationResult& Row : Outcome.Durations) {
      Marked += Row.Predicted;
      if (Row.Predicted) EXPECT_EQ(Row.Seconds, Options.PredictedSeconds);
      if (Row.Seconds == 3 * kFrame) Rows.push_back(Row);
    }
    EXPECT_EQ(Marked, 1u);
  }
  ASSERT_EQ(Rows.size(), std::size(Lists));
  EXPECT_GT(Rows[0].Probability, 0.2);
  EXPECT_LT(Rows[0].Probability, 0.8);
  for (const TDetDurationResult& Row : Rows) {
    EXPECT_EQ(Row.Threshold, Rows[0].Threshold);
    EXPECT_EQ(Row.Hits, Rows[0].Hits);
    EXPECT_EQ(Row.ObservedStatistic, Rows[0].ObservedStatistic);
    EXPECT_EQ(Row.ObservedPValue, Rows[0].ObservedPValue);
  }
}

}  // namespace
}  // namespace nocturo
