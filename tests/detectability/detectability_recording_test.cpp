// The recording itself: a baseline of several ranges, the short-baseline warning, and the light
// curve's own most significant dip with its p-values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/noise_model.h"
#include "checks/detectability/observed_dip.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

constexpr double kFrame = 0.04;  // seconds

TDetOptions Asked(std::vector<double> Frames, std::vector<TDetRange> Baseline, std::size_t Trials) {
  TDetOptions Options;
  Options.PredictedSeconds = Frames.front() * kFrame;
  for (const double Value : Frames) Options.DurationSeconds.push_back(Value * kFrame);
  Options.Baseline = std::move(Baseline);
  Options.Trials = Trials;
  Options.FalseAlarm = 0.05;
  Options.Threads = 2;
  return Options;
}

// A white light curve of 400 frames (B = 1000 ADU, σ = 20 ADU) with a dip of 6 frames, 80 ADU
// deep, at indices 200 … 205.
std::vector<double> CurveWithADip() {
  std::vector<double> Values = test::Ar1Curve(400, 1000, 20, 0, 3);
  for (std::size_t I = 200; I <= 205; ++I) Values[I] -= 80;
  return Values;
}

TEST(DetectabilityBaseline, SeveralRangesLeaveTheEventOut) {
  // The dip inside the baseline raises σ and the lag-1 autocorrelation; two ranges around it
  // measure the noise alone, as FitNoiseModel does on them.
  const std::vector<double> Values = CurveWithADip();
  TDetControl CheckOnly;
  CheckOnly.CheckOnly = true;
  const TDetOutcome Whole = RunDetectability(Values, kFrame, Asked({6}, {}, 1000), CheckOnly);
  const std::vector<TDetRange> Around = {{0, 195}, {212, 399}};
  const TDetOutcome Apart = RunDetectability(Values, kFrame, Asked({6}, Around, 1000), CheckOnly);
  const TNoiseModel Model = FitNoiseModel(Values, Around);
  EXPECT_EQ(Apart.Baseline, Around);
  EXPECT_EQ(Apart.Sigma, Model.Sigma);
  EXPECT_EQ(Apart.TrendIntercept, Model.Intercept);
  EXPECT_EQ(Apart.TrendSlope, Model.Slope);
  EXPECT_EQ(Apart.Autocorrelation, Model.Autocorrelation);
  EXPECT_GT(Whole.Sigma, 1.05 * Apart.Sigma);
  EXPECT_GT(Whole.Autocorrelation[1], Apart.Autocorrelation[1] + 0.05);
}

TEST(DetectabilityBaseline, WarnsWhenItHoldsFewerThanTenOfTheLongestWindows) {
  const std::vector<double> Values = test::Ar1Curve(400, 1000, 20, 0, 5);
  const struct {
    std::vector<TDetRange> Baseline;
    std::vector<double> Frames;  // the longest sets the window
    bool Short;
  } Cases[] = {
      {{}, {4, 16}, false},                    // 25 windows of 16
      {{{0, 99}}, {4, 16}, true},              // 6
      {{{0, 79}, {200, 279}}, {16}, false},    // 5 + 5
      {{{0, 78}, {200, 279}}, {4, 16}, true},  // 4 + 5
      {{{0, 78}, {200, 279}}, {4, 8}, false},  // 9 + 10 of 8
      {{}, {40}, false},                       // 10 of 40
      {{}, {2, 40.6}, true},                   // 9 of 41
  };
  TDetControl CheckOnly;
  CheckOnly.CheckOnly = true;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Frames.back());
    EXPECT_EQ(RunDetectability(Values, kFrame, Asked(Case.Frames, Case.Baseline, 1000), CheckOnly)
                  .ShortBaseline,
              Case.Short);
  }
}

TEST(DetectabilityObserved, NamesTheRecordingsOwnDipAndWhereItLies) {
  // Beyond every noise-only trial at its duration: the smallest p-value, 1 / (T + 1); adjusted,
  // it ties at most with the trial largest in each other window. Inside the baseline, the
  // ranges that leave it out are given.
  const std::vector<double> Values = CurveWithADip();
  constexpr std::size_t kTrials = 2000;
  const struct {
    std::vector<TDetRange> Baseline;
    bool Inside;
    std::vector<TDetRange> Without;
  } Cases[] = {
      {{}, true, {{0, 199}, {206, 399}}},
      {{{0, 150}, {260, 399}}, false, {}},
      {{{0, 150}, {203, 399}}, true, {{0, 150}, {206, 399}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Baseline.size());
    const TDetOutcome Outcome =
        RunDetectability(Values, kFrame, Asked({6, 2, 12}, Case.Baseline, kTrials));
    const TDetObservedDip& Dip = Outcome.Observed;
    const TDetDurationResult& Row = Outcome.Durations[Dip.DurationIndex];
    EXPECT_EQ(Row.Window, 6u);
    EXPECT_EQ(Dip.Seconds, 6 * kFrame);
    EXPECT_EQ(Dip.FirstIndex, 200u);
    EXPECT_EQ(Dip.LastIndex, 205u);
    EXPECT_EQ(Dip.Depth, Row.ObservedStatistic);
    EXPECT_NEAR(Dip.Depth, 80, 3 * 20 / std::sqrt(6.0));
    EXPECT_DOUBLE_EQ(Dip.MagDrop, -2.5 * std::log10(1 - Dip.Depth / Outcome.BaselineMean));
    EXPECT_EQ(Dip.PValue, 1.0 / (kTrials + 1));
    EXPECT_GE(Dip.PAdjusted, Dip.PValue);
    EXPECT_LE(Dip.PAdjusted, 3.0 / (kTrials + 1));
    EXPECT_EQ(Dip.InBaseline, Case.Inside);
    EXPECT_EQ(Dip.BaselineWithout, Case.Without);
  }
}

// The statistic by its definition, every window summed afresh: the mean of the values outside
// the window less the mean inside, the values detrended, the windows holding a value that is
// not a number skipped and such values counted in no mean.
TObservedWindow PlainStatistic(const std::vector<double>& Values, double Intercept, double Slope,
                               std::size_t Window) {
  TObservedWindow Best;
  Best.Statistic = -std::numeric_limits<double>::infinity();
  for (std::size_t K = 0; K + Window <= Values.size(); ++K) {
    double Inside = 0, Outside = 0, Count = 0;
    bool Skip = false;
    for (std::size_t I = 0; I < Values.size(); ++I) {
      const double Value = Values[I] - (Intercept + Slope * static_cast<double>(I));
      const bool In = I >= K && I < K + Window;
      if (!std::isfinite(Value)) {
        Skip |= In;
        continue;
      }
      (In ? Inside : Outside) += Value;
      Count += !In;
    }
    const double Drop = Outside / Count - Inside / static_cast<double>(Window);
    if (!Skip && Drop > Best.Statistic) Best = {Drop, K, true};
  }
  return Best;
}

TEST(DetectabilityObserved, TheStatisticIsThatOfTheDetrendedLightCurve) {
  // A trend, correlated noise, and values that are not numbers outside the baseline.
  std::vector<double> Values = test::Ar1Curve(300, 1500, 25, 0.4, 9);
  for (std::size_t I = 0; I < Values.size(); ++I) Values[I] += 0.3 * static_cast<double>(I);
  std::vector<double> WithNan = Values;
  for (const std::size_t I : {40u, 41u, 290u})
    WithNan[I] = std::numeric_limits<double>::quiet_NaN();
  constexpr std::size_t kTrials = 1000;
  for (const auto* Curve : {&Values, &WithNan}) {
    SCOPED_TRACE(Curve == &WithNan ? "with NaN" : "finite");
    const TDetOutcome Outcome =
        RunDetectability(*Curve, kFrame, Asked({1, 3, 7.5, 30}, {{50, 280}}, kTrials));
    for (const TDetDurationResult& Row : Outcome.Durations) {
      SCOPED_TRACE(Row.Window);
      const TObservedWindow Plain =
          PlainStatistic(*Curve, Outcome.TrendIntercept, Outcome.TrendSlope, Row.Window);
      EXPECT_NEAR(Row.ObservedStatistic, Plain.Statistic, 1e-9 * Outcome.BaselineMean);
      EXPECT_EQ(Row.ObservedStart, Plain.Start);
      const double Count = Row.ObservedPValue * (kTrials + 1);
      EXPECT_NEAR(Count, std::round(Count), 1e-6);
      EXPECT_GE(Count, 1);
    }
    EXPECT_GE(Outcome.Observed.PAdjusted, Outcome.Observed.PValue);
  }
}

TEST(DetectabilityObserved, TheAdjustedPValueRanksEachTrialByItsBestWindow) {
  // Against the plain reading: among the trials and the light curve, the share whose smallest
  // count of samples at or above them in any window is at most the light curve's. Ties
  // included; with every trial ranked, and with tails too short for a rank beyond them (the
  // Bonferroni bound).
  constexpr std::size_t kTrials = 60, kWindows = 3;
  std::mt19937_64 Engine(17);
  std::uniform_int_distribution<int> Level(0, 40);  // coarse: many ties
  std::vector<std::vector<double>> Values(kWindows, std::vector<double>(kTrials));
  for (auto& Window : Values)
    for (double& Value : Window) Value = Level(Engine);
  const auto AtOrAbove = [&](std::size_t W, double Value, double Observed) {
    std::size_t Count = Observed >= Value;
    for (const double Other : Values[W]) Count += Other >= Value;
    return Count;
  };
  for (const double Shift : {-30.0, 0.0, 4.0, 10.0, 50.0}) {
    std::vector<double> Observed;
    for (std::size_t W = 0; W < kWindows; ++W) Observed.push_back(Level(Engine) + Shift);
    std::size_t Own = kTrials + 1;
    for (std::size_t W = 0; W < kWindows; ++W)
      Own = std::min(Own, AtOrAbove(W, Observed[W], Observed[W]));
    std::size_t Beaten = 1;
    for (std::size_t T = 0; T < kTrials; ++T) {
      std::size_t Best = kTrials + 1;
      for (std::size_t W = 0; W < kWindows; ++W)
        Best = std::min(Best, AtOrAbove(W, Values[W][T], Observed[W]));
      Beaten += Best <= Own;
    }
    for (const std::size_t Kept : {kTrials, std::size_t{12}}) {
      SCOPED_TRACE(Shift + 1000 * Kept);
      TNoiseTails Tails;
      Tails.Ranked.resize(kWindows);
      for (std::size_t W = 0; W < kWindows; ++W) {
        for (std::size_t T = 0; T < kTrials; ++T)
          Tails.Ranked[W].push_back({Values[W][T], static_cast<std::uint32_t>(T)});
        std::sort(Tails.Ranked[W].begin(), Tails.Ranked[W].end(), [](const auto& A, const auto& B) {
          return A.Value != B.Value ? A.Value > B.Value : A.Trial < B.Trial;
        });
        Tails.Ranked[W].resize(Kept);
        Tails.AtOrAbove.push_back(AtOrAbove(W, Observed[W], Observed[W]) - 1);
      }
      const double Exact = static_cast<double>(Beaten) / (kTrials + 1);
      const double Bonferroni = std::min(1.0, kWindows * static_cast<double>(Own) / (kTrials + 1));
      EXPECT_DOUBLE_EQ(AdjustedPValue(Tails, Observed, kTrials),
                       Kept == kTrials || Own < Kept ? Exact : Bonferroni);
    }
  }
}

TEST(DetectabilityObserved, TheAdjustedPValueIsCalibratedOnNoiseAlone) {
  // Light curves of noise alone, white and correlated, each looked at through the grid of
  // durations: the adjusted p-value is at most 0.05 in about 5 % of them, where the smallest
  // p-value of a duration is, several times as often.
  constexpr int kCurves = 80;
  for (const double Phi : {0.0, 0.6}) {
    SCOPED_TRACE(Phi);
    int Adjusted = 0, Smallest = 0;
    for (int Curve = 0; Curve < kCurves; ++Curve) {
      const std::vector<double> Values =
          test::Ar1Curve(120, 1000, 20, Phi, 700 + static_cast<unsigned>(Curve));
      TDetOptions Options = Asked({3}, {}, 400);
      Options.DurationSeconds.clear();
      Options.Seed = 31 + static_cast<std::uint64_t>(Curve);
      const TDetOutcome Outcome = RunDetectability(Values, kFrame, Options);
      Adjusted += Outcome.Observed.PAdjusted <= 0.05;
      Smallest += Outcome.Observed.PValue <= 0.05;
    }
    EXPECT_LE(Adjusted, kCurves * 0.05 + 3);
    EXPECT_GE(Smallest, 2 * Adjusted + 4);
  }
}

}  // namespace
}  // namespace nocturo
