// The noise interval: P at the prediction over parametric copies of the baseline, refitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stop_token>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_trials.h"
#include "checks/detectability/noise_bootstrap.h"
#include "checks/detectability/noise_model.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

constexpr double kFrame = 0.04;  // seconds
constexpr double kMean = 1000, kSigma = 20;

TDetOptions Asked(double MagDrop, std::size_t Trials) {
  TDetOptions Options;
  Options.MagDrop = MagDrop;
  Options.PredictedSeconds = 4 * kFrame;
  Options.DurationSeconds = {4 * kFrame};
  Options.Trials = Trials;
  Options.Threads = 2;
  return Options;
}

// P of the true model (white noise of σ kSigma on kMean ADU) at the prediction, from the run's
// own trials: what an interval from the fitted model should hold.
double TrueProbability(std::size_t Frames, double MagDrop, std::size_t Trials) {
  const TArSimulator Simulator(TArModel{});
  TDetPlan Plan;
  Plan.Frames = Frames;
  Plan.Lengths = {EventLengthOf(4 * kFrame, kFrame, Frames)};
  Plan.Windows = {4};
  Plan.WindowIndex = {0};
  Plan.Depth = kMean * (1 - std::pow(10.0, -MagDrop / 2.5)) / kSigma;
  Plan.Simulator = &Simulator;
  Plan.Seed = 4242;
  Plan.Trials = Trials;
  TTrialPool Pool(2, 1, {}, {});
  TNoiseRequest Request;
  Request.Keep = static_cast<std::size_t>(kDetDefaultFalseAlarm * static_cast<double>(Trials)) + 1;
  const double Observed = 0;
  Request.Observed = {&Observed, 1};
  const TNoiseTails Tails = NoiseStatistics(Plan, Request, Pool);
  const double Threshold = *std::min_element(Tails.Largest[0].begin(), Tails.Largest[0].end());
  return static_cast<double>(EventHits(Plan, {Threshold}, Pool)[0]) / static_cast<double>(Trials);
}

TEST(DetectabilityNoiseInterval, HoldsTheTruePAndNarrowsOnALongerBaseline) {
  // White light curves of 150 and 3,000 frames, the drop set for a P between 0.6 and 0.9.
  const struct {
    std::size_t Frames;
    double MagDrop;
  } Cases[] = {{150, 0.06}, {3000, 0.06}};
  double NarrowestShort = 1, WidestLong = 0;
  int Held = 0, Runs = 0;
  for (const auto& Case : Cases) {
    const double True = TrueProbability(Case.Frames, Case.MagDrop, 20000);
    for (unsigned Seed = 1; Seed <= 3; ++Seed, ++Runs) {
      SCOPED_TRACE(Case.Frames + Seed);
      const std::vector<double> Values = test::Ar1Curve(Case.Frames, kMean, kSigma, 0, Seed);
      TDetOptions Options = Asked(Case.MagDrop, 5000);
      Options.Seed = Seed;
      const TDetOutcome Outcome = RunDetectability(Values, kFrame, Options);
      const double Low = Outcome.PredictedProbabilityNoiseLow;
      const double High = Outcome.PredictedProbabilityNoiseHigh;
      EXPECT_EQ(Outcome.BootstrapRefits, kDetBootstrapRefits);
      EXPECT_EQ(Outcome.BootstrapTrials, BootstrapTrials(5000));
      EXPECT_LE(Low, High);
      EXPECT_GE(Low, 0);
      EXPECT_LE(High, 1);
      Held += Low <= True && True <= High;
      (Case.Frames == 150 ? NarrowestShort : WidestLong) =
          Case.Frames == 150 ? std::min(NarrowestShort, High - Low)
                             : std::max(WidestLong, High - Low);
    }
  }
  EXPECT_GE(Held, Runs - 1);
  EXPECT_GT(NarrowestShort, 1.5 * WidestLong);
}

TEST(DetectabilityNoiseInterval, NoneWithoutAnEvent) {
  // P is then the false-alarm rate whatever the model: the interval is P itself.
  const std::vector<double> Values = test::Ar1Curve(200, kMean, kSigma, 0.3, 2);
  const TDetOutcome Outcome = RunDetectability(Values, kFrame, Asked(0, 2000));
  EXPECT_EQ(Outcome.BootstrapRefits, 0u);
  EXPECT_EQ(Outcome.BootstrapTrials, 0u);
  EXPECT_EQ(Outcome.PredictedProbabilityNoiseLow, Outcome.PredictedProbability);
  EXPECT_EQ(Outcome.PredictedProbabilityNoiseHigh, Outcome.PredictedProbability);
}

TEST(DetectabilityNoiseInterval, IsInTheProgressAndStopsOnRequest) {
  // Correlated noise, so that every refit has a model of its own. The run's progress only rises,
  // to 1; the interval's work runs in the pool that watches for a stop request.
  const std::vector<double> Values = test::Ar1Curve(1500, kMean, kSigma, 0.5, 6);
  const TDetOptions Options = Asked(0.08, 4000);
  std::vector<double> Reports;
  TDetControl Control;
  Control.Progress = [&](double Fraction) { Reports.push_back(Fraction); };
  const TDetOutcome Outcome = RunDetectability(Values, kFrame, Options, Control);
  ASSERT_GE(Reports.size(), 1u);
  EXPECT_TRUE(std::is_sorted(Reports.begin(), Reports.end()));
  EXPECT_EQ(Reports.back(), 1);
  EXPECT_EQ(Outcome.BootstrapRefits, kDetBootstrapRefits);

  const TNoiseModel Noise = FitNoiseModel(Values);
  const std::vector<TDetRange> Baseline = {{0, Values.size() - 1}};
  TBootstrapInputs Inputs;
  Inputs.Frames = Values.size();
  Inputs.Baseline = Baseline;
  Inputs.Noise = &Noise;
  Inputs.MagDrop = 0.08;
  Inputs.Length = EventLengthOf(4 * kFrame, kFrame, Values.size());
  Inputs.Threshold = 1;
  Inputs.FalseAlarm = kDetDefaultFalseAlarm;
  Inputs.Trials = BootstrapTrials(4000);
  std::stop_source Source;
  Source.request_stop();
  TTrialPool Pool(2, 1, {}, Source.get_token());
  EXPECT_THROW(NoiseInterval(Inputs, Pool), TDetCancelled);
}

}  // namespace
}  // namespace nocturo
