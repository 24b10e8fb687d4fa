// The whole run: its probabilities, its reproducibility, its stop and its refusals.
#include "checks/detectability/detectability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

#include "checks/detectability/box_statistic.h"
#include "checks/detectability/detectability_report.h"
#include "checks/detectability/detectability_trials.h"
#include "checks/detectability/event_lengths.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

// Turns frame counts into seconds everywhere in this file, so 2.5 frames is 0.1 s.
constexpr double kFrame = 0.04;  // seconds

// A white light curve of 400 frames, B = 1000 ADU, σ = 20 ADU.
const std::vector<double>& Curve() {
  // Built once on first call and shared by every test; tests that alter it take a copy first, as
  // the NaN and dark cases below do.
  static const std::vector<double> Values = test::Ar1Curve(400, 1000, 20, 0, 21);
  return Values;
}

// The first entry of FramesList is also the predicted duration, so the list must not be empty; {1,
// 4, 16} gives a prediction of 0.04 s and durations of 0.04, 0.16 and 0.64 s.
TDetOptions Options(double MagDrop, std::vector<double> FramesList, std::size_t Trials) {
  TDetOptions Options;
  Options.MagDrop = MagDrop;
  Options.PredictedSeconds = FramesList.front() * kFrame;
  for (const double Frames : FramesList) Options.DurationSeconds.push_back(Frames * kFrame);
  Options.Trials = Trials;
  Options.Threads = 2;
  return Options;
}

// With MagDrop 0 nothing is added, so every hit is a false alarm and each row's probability
// interval must contain the asked 0.05; 20000 trials keep that interval narrow.
TEST(Detectability, WithoutAnEventPIsTheFalseAlarmRateOfFreshTrials) {
  TDetOptions Asked = Options(0, {1, 4, 16}, 20000);
  Asked.FalseAlarm = 0.05;
  const TDetOutcome Outcome = RunDetectability(Curve(), kFrame, Asked);
  ASSERT_EQ(Outcome.Durations.size(), 3u);
  for (const TDetDurationResult& Row : Outcome.Durations) {
    SCOPED_TRACE(Row.Frames);
    EXPECT_LE(Row.ProbabilityLow, 0.05);
    EXPECT_GE(Row.ProbabilityHigh, 0.05);
  }
  EXPECT_EQ(Outcome.EventDepth, 0);
  EXPECT_FALSE(Outcome.MinDetectableSeconds);
  EXPECT_FALSE(Outcome.P90Seconds);
  EXPECT_EQ(Outcome.Verdict, TDetVerdict::NotDetectable);
}

TEST(Detectability, PGrowsWithTheDurationAndTheDrop) {
  const TDetOutcome ByDuration =
      RunDetectability(Curve(), kFrame, Options(0.05, {1, 2, 4, 8}, 4000));
  for (std::size_t J = 1; J < ByDuration.Durations.size(); ++J)
    EXPECT_GT(ByDuration.Durations[J].Probability, ByDuration.Durations[J - 1].Probability) << J;
  EXPECT_LT(ByDuration.Durations.front().Probability, 0.5);
  EXPECT_GT(ByDuration.Durations.back().Probability, 0.9);
  // The answers are the first rows that qualify.
  ASSERT_TRUE(ByDuration.P90Seconds);
  ASSERT_TRUE(ByDuration.MinDetectableSeconds);
  // Every row shorter than an answer must fail that answer's condition: a probability under 0.9
  // for P90Seconds, a depth not over the threshold for MinDetectableSeconds.
  for (const TDetDurationResult& Row : ByDuration.Durations) {
    if (Row.Seconds < *ByDuration.P90Seconds) {
      EXPECT_LT(Row.Probability, 0.9);
    }
    if (Row.Seconds < *ByDuration.MinDetectableSeconds) {
      EXPECT_LE(Row.DepthOverThreshold, 1);
    }
  }

  double Previous = -1;
  for (const double MagDrop : {0.02, 0.04, 0.08}) {
    const double P =
        RunDetectability(Curve(), kFrame, Options(MagDrop, {3}, 4000)).PredictedProbability;
    EXPECT_GT(P, Previous) << MagDrop;
    Previous = P;
  }
}

TEST(Detectability, HitsAreThoseOfThePlainReadingOfTheSameTrials) {
  // Every event trial again, from the same streams, through the whole light curve: the event
  // added frame by frame, the best window found by BestBoxDrop, the overlap checked by hand.
  const std::vector<double> Values = test::Ar1Curve(200, 1000, 20, 0.4, 13);
  // Durations of 1, 2.5, 0.6 and 4 frames, one off the frame grid and one shorter than a frame;
  // the prediction is the first, 1 frame.
  TDetOptions Asked = Options(0.1, {1, 2.5, 0.6, 4}, 2000);
  const TDetOutcome Outcome = RunDetectability(Values, kFrame, Asked);
  const TNoiseModel Noise = FitNoiseModel(Values);
  const TArSimulator Simulator(Noise.Ar);
  std::vector<double> Work(Simulator.BurnIn() + 200), Prefix(201);
  TNormalScratch Scratch;
  TEventCover Cover;
  for (std::size_t J = 0; J < Outcome.Durations.size(); ++J) {
    const TDetDurationResult& Row = Outcome.Durations[J];
    SCOPED_TRACE(Row.Frames);
    const TDetEventLength Length = EventLengthOf(Row.Seconds, kFrame, 200);
    std::size_t Hits = 0;
    for (std::uint32_t Trial = 0; Trial < Asked.Trials; ++Trial) {
      // The noise id takes kDetEveryDuration where the start stream below takes Length.Key, so a
      // trial sees the same noise in every row while its start is drawn per duration.
      const TArSimulator::TSeries Series{
          {Asked.Seed, TDetPurpose::EventNoise, kDetEveryDuration, Trial},
          Work.data(),
          Prefix.data()};
      Simulator.Generate({&Series, 1}, 200, Scratch);
      TPhiloxStream Start({Asked.Seed, TDetPurpose::EventStart, Length.Key, Trial});
      CoverOf(EventStartOf(Length, 200, Start), Length.Frames, 200, Cover);
      // Keeping the last 200 values drops the burn-in, so indices line up with Cover.FirstFrame.
      std::vector<double> Observed(Work.end() - 200, Work.end());
      for (std::size_t I = 0; I < Cover.Shares.size(); ++I)
        Observed[Cover.FirstFrame + I] -= Outcome.EventDepthSigma * Cover.Shares[I];
      const TBoxDrop Best = BestBoxDrop(Observed, Length.Window);
      // Half-open intervals [Best.Start, Best.Start + Window) and [FirstFrame, FirstFrame +
      // shares) must meet; a cover of frames 10 to 12 meets a 3-frame window starting at 12 but
      // not one starting at 13.
      const bool Overlaps = Best.Start < Cover.FirstFrame + Cover.Shares.size() &&
                            Cover.FirstFrame < Best.Start + Length.Window;
      // A hit needs both the overlap and a drop above the row's threshold, divided by
      // Outcome.Sigma to compare with the σ-scaled simulated values.
      Hits += Overlaps && Best.Value > Row.Threshold / Outcome.Sigma;
    }
    // The plain reading rounds its sums differently: a trial on the threshold may differ.
    EXPECT_NEAR(static_cast<double>(Row.Hits), static_cast<double>(Hits), 2);
    EXPECT_GT(Row.Hits, 0u);
  }
}

// Equal texts, thresholds, hits, histogram, example and bounds show that the thread count changes
// none of these outputs; BootstrapRefits above zero shows the bootstrap ran.
TEST(Detectability, SameSeedSameResultsWithOneOrTwoThreads) {
  // A correlated curve and a duration off the frame grid, so every path of the run is taken.
  const std::vector<double> Values = test::Ar1Curve(300, 2000, 30, 0.5, 4);
  TDetOptions Asked;
  Asked.MagDrop = 0.1;
  Asked.PredictedSeconds = 0.1;  // 2.5 frames
  Asked.Trials = 3000;
  Asked.Threads = 1;
  const TDetOutcome One = RunDetectability(Values, kFrame, Asked);
  Asked.Threads = 2;
  const TDetOutcome Two = RunDetectability(Values, kFrame, Asked);
  EXPECT_EQ(DetectabilityReport(One), DetectabilityReport(Two));
  EXPECT_EQ(DetectabilityResultsCsv(One), DetectabilityResultsCsv(Two));
  ASSERT_EQ(One.Durations.size(), Two.Durations.size());
  for (std::size_t J = 0; J < One.Durations.size(); ++J) {
    EXPECT_EQ(One.Durations[J].Threshold, Two.Durations[J].Threshold);
    EXPECT_EQ(One.Durations[J].Hits, Two.Durations[J].Hits);
  }
  EXPECT_EQ(One.NoiseHistogram.Edges, Two.NoiseHistogram.Edges);
  EXPECT_EQ(One.NoiseHistogram.Counts, Two.NoiseHistogram.Counts);
  EXPECT_EQ(One.Example.Values, Two.Example.Values);
  EXPECT_EQ(One.Example.DetectedStart, Two.Example.DetectedStart);
  EXPECT_EQ(One.PredictedProbabilityNoiseLow, Two.PredictedProbabilityNoiseLow);
  EXPECT_EQ(One.PredictedProbabilityNoiseHigh, Two.PredictedProbabilityNoiseHigh);
  EXPECT_GT(One.BootstrapRefits, 0u);
  EXPECT_EQ(One.Observed.PAdjusted, Two.Observed.PAdjusted);
  EXPECT_EQ(One.Observed.FirstIndex, Two.Observed.FirstIndex);

  Asked.Seed += 1;
  const TDetOutcome Other = RunDetectability(Values, kFrame, Asked);
  EXPECT_NE(Other.Durations.front().Threshold, One.Durations.front().Threshold);
}

// The callback requests a stop on its first call; the run must then throw TDetCancelled after at
// least one report and before a tenth of its progress.
TEST(Detectability, AStopRequestEndsTheRunEarly) {
  std::stop_source Source;
  double Last = 0;
  int Reports = 0;
  TDetControl Control;
  Control.Stop = Source.get_token();
  Control.Progress = [&](double Fraction) {
    Last = Fraction;
    ++Reports;
    Source.request_stop();
  };
  // Minutes of work were it not stopped.
  const std::vector<double> Long = test::Ar1Curve(3000, 1000, 20, 0, 2);
  TDetOptions Asked = Options(0.1, {5}, kDetMaxTrials);
  EXPECT_THROW(RunDetectability(Long, kFrame, Asked, Control), TDetCancelled);
  EXPECT_GE(Reports, 1);
  EXPECT_LT(Last, 0.1);
}

TEST(Detectability, RefusesWhatItCannotAnswer) {
  const double Nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> WithNan = Curve();
  // With no Baseline set, index 250 is read, so this NaN must be refused; the restricted baseline
  // at the end shows the contrast.
  WithNan[250] = Nan;
  const auto Asked = [](double PredictedFrames) { return Options(0.1, {PredictedFrames}, 1000); };
  TDetOptions BadRange = Asked(2);
  // Frame 400 is one past the last index of the 400-frame curve.
  BadRange.Baseline = {{300, 400}};
  std::vector<double> Dark = Curve();
  // Values near 1000 less 1100 lie around −100.
  for (double& Value : Dark) Value -= 1100;
  TDetOptions FewTrials = Asked(2);
  FewTrials.Trials = 300;  // fewer than 1/α
  // Each case pairs an input with a fragment its error message must contain; a prediction of 400
  // or 405 frames exceeds the 399 a 400-frame curve allows.
  const struct {
    const char* Name;
    std::vector<double> Values;
    TDetOptions Asked;
    const char* Message;
  } Cases[] = {
      {"19 frames", std::vector<double>(Curve().begin(), Curve().begin() + 19), Asked(2),
       "at least 20"},
      {"N frames", Curve(), Asked(400), "at most 399 frames"},
      {"N + 5 frames", Curve(), Asked(405), "at most 399 frames"},
      {"not a number", WithNan, Asked(2), "value Nan at index 250"},
      {"baseline out of range", Curve(), BadRange, "not a range"},
      {"star below its background", Dark, Asked(2), "not above its background"},
      {"too few trials", Curve(), FewTrials, "too few"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      RunDetectability(Case.Values, kFrame, Case.Asked);
      ADD_FAILURE() << "accepted";
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
  // A value that is not a number outside the baseline is never looked at.
  TDetOptions Before = Asked(2);
  // The baseline ends at 249, just before the NaN, so the run must succeed.
  Before.Baseline = {{0, 249}};
  EXPECT_NO_THROW(RunDetectability(WithNan, kFrame, Before));
}

TEST(EventLengths, DurationsBecomeWindows) {
  const struct {
    double Seconds;
    double Frames;
    bool Whole;
    std::size_t Window;
  } Cases[] = {
      {0.12, 3, true, 3},               // 2.9999999999999996 frames: whole
      {0.04 * (1 + 5e-7), 1, true, 1},  // within a millionth of a frame
      {0.1, 2.5, false, 3},             // rounded, halves up
      {0.01, 0.25, false, 1},           // shorter than a frame: one frame
      {0.098, 2.45, false, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Seconds);
    // Frames is the exact ratio to the frame length; Window rounds it and is never below one: 2.45
    // frames gives 2, 0.25 gives 1.
    const TDetEventLength Length = EventLengthOf(Case.Seconds, kFrame, 100);
    EXPECT_NEAR(Length.Frames, Case.Frames, 1e-9);
    EXPECT_EQ(Length.WholeFrames, Case.Whole);
    EXPECT_EQ(Length.Window, Case.Window);
  }
}

TEST(EventLengths, TheGridReachesTwiceThePredictionAndHoldsIt) {
  // 0.5 s is 12.5 frames, so the grid must run from one frame to 25 frames, hold 0.5 exactly and
  // rise strictly.
  const std::vector<double> Grid = DurationGridSeconds(0.5, kFrame, 3000);  // 12.5 frames
  ASSERT_EQ(Grid.size(), kDetGridPoints + 1);
  EXPECT_NEAR(Grid.front(), kFrame, 1e-12);
  EXPECT_NEAR(Grid.back(), 25 * kFrame, 1e-12);
  EXPECT_NE(std::find(Grid.begin(), Grid.end(), 0.5), Grid.end());
  for (std::size_t I = 1; I < Grid.size(); ++I) EXPECT_GT(Grid[I], Grid[I - 1]);
  // A short curve caps the grid at N - 1 frames.
  const std::vector<double> Short = DurationGridSeconds(0.2, kFrame, 30);
  EXPECT_NEAR(Short.back(), 16 * kFrame, 1e-12);
  EXPECT_NEAR(DurationGridSeconds(0.2, kFrame, 12).back(), 11 * kFrame, 1e-12);
}

}  // namespace
}  // namespace nocturo
