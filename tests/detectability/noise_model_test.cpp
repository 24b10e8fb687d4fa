// The noise model: the trend and σ of a baseline, the Yule-Walker fit, and the simulated noise.
#include "checks/detectability/noise_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/nocturo_error.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

TEST(YuleWalker, ReproducesThePublishedTenthOrderModel) {
  const std::vector<double> Rho = {1.000, 0.572, 0.316, 0.196, 0.131, 0.079,
                                   0.062, 0.055, 0.042, 0.046, 0.045};
  const std::vector<double> Expected = {0.5827, -0.0367, 0.0227,  0.0212, -0.0226,
                                        0.0152, 0.0124,  -0.0128, 0.0191, 0.0074};
  const TArModel Model = FitYuleWalker(Rho, 10);
  ASSERT_EQ(Model.Coefficients.size(), 10u);
  for (std::size_t I = 0; I < Expected.size(); ++I)
    EXPECT_NEAR(Model.Coefficients[I], Expected[I], 0.002) << "φ" << I + 1;
  EXPECT_NEAR(Model.InnovationRatio, 0.670, 0.002);
}

TEST(YuleWalker, TheCriterionKeepsMostSpuriousCoefficientsOut) {
  // Baselines of 60 frames: the sample autocorrelation of white noise is never exactly 0, yet
  // most such baselines stay white; a strong AR(1) keeps its coefficient nearly always.
  const auto CorrelatedShare = [](double Phi) {
    int Correlated = 0;
    for (unsigned Seed = 0; Seed < 200; ++Seed) {
      const std::vector<double> Values = test::Ar1Curve(60, 0, 1, Phi, 500 + Seed);
      Correlated += !SelectArModel(AutocorrelationOf(Values, 10), 60).Coefficients.empty();
    }
    return Correlated / 200.0;
  };
  EXPECT_LT(CorrelatedShare(0), 0.35);
  EXPECT_GT(CorrelatedShare(0.8), 0.95);
}

TEST(ArNoise, ReproducesTheTargetAutocorrelationAndSigma) {
  const std::vector<double> Target = {1, 0.5, 0.3, 0.1};
  const TArModel Model = FitYuleWalker(Target, 3);
  const double Sigma = 7;
  const std::vector<double> Noise = SimulateArNoise(Model, Sigma, 100000, 2024);
  const std::vector<double> Rho = AutocorrelationOf(Noise, 3);
  for (std::size_t Lag = 1; Lag <= 3; ++Lag) EXPECT_NEAR(Rho[Lag], Target[Lag], 0.01) << Lag;
  double Mean = 0, Square = 0;
  for (const double Value : Noise) Mean += Value;
  Mean /= static_cast<double>(Noise.size());
  for (const double Value : Noise) Square += (Value - Mean) * (Value - Mean);
  EXPECT_NEAR(std::sqrt(Square / static_cast<double>(Noise.size() - 1)), Sigma, 0.01 * Sigma);
}

TEST(ArNoise, SeriesDrawnTogetherAreThoseDrawnAlone) {
  // Four series side by side (the vector filter for orders up to 10, the plain one beyond), and
  // the same numbers filtered from where they were drawn: each one bit for bit as drawn alone.
  // An odd length puts steps after the last whole block of four, in the burn-in and the series.
  std::vector<TArModel> Models;
  for (std::size_t Order = 0; Order <= kDetMaxLag; ++Order) {
    std::vector<double> Rho(Order + 1, 1.0);
    for (std::size_t K = 1; K <= Order; ++K) Rho[K] = 0.6 / static_cast<double>(K);
    Models.push_back(FitYuleWalker(Rho, Order));
  }
  Models.push_back(TArModel{std::vector<double>(12, 0.02), 0.9});
  for (const TArModel& Model : Models) {
    SCOPED_TRACE(Model.Coefficients.size());
    const TArSimulator Simulator(Model);
    const std::size_t Count = 101, Total = Simulator.BurnIn() + Count;
    std::vector<double> Together(4 * Total), Sums(4 * (Count + 1));
    std::vector<double> Normals(4 * Total), Filtered(4 * Total), FilteredSums(4 * (Count + 1));
    TArSimulator::TSeries Series[4], FromNormals[4];
    TNormalScratch Scratch;
    for (std::uint32_t L = 0; L < 4; ++L) {
      Series[L] = {{77, TDetPurpose::EventNoise, kDetEveryDuration, 10 + L},
                   &Together[L * Total],
                   &Sums[L * (Count + 1)]};
      FillNormals(Series[L].Id, &Normals[L * Total], Total, Scratch);
      FromNormals[L] = {
          {}, &Filtered[L * Total], &FilteredSums[L * (Count + 1)], &Normals[L * Total]};
    }
    Simulator.Generate(Series, Count, Scratch);
    Simulator.Filter(FromNormals, Count);
    EXPECT_EQ(Filtered, Together);
    EXPECT_EQ(FilteredSums, Sums);
    for (std::uint32_t L = 0; L < 4; ++L) {
      std::vector<double> Alone(Total), AloneSums(Count + 1);
      const TArSimulator::TSeries One{Series[L].Id, Alone.data(), AloneSums.data()};
      Simulator.Generate({&One, 1}, Count, Scratch);
      EXPECT_TRUE(std::equal(Alone.begin(), Alone.end(), Together.begin() + L * Total)) << L;
      EXPECT_TRUE(std::equal(AloneSums.begin(), AloneSums.end(), Sums.begin() + L * (Count + 1)));
    }
  }
}

TEST(NoiseModel, RecoversSigmaOfCorrelatedNoiseUnderATrend) {
  // AR(1) with ρ1 = 0.6: σ from first differences would read σ√(1 - ρ1) = 6.3 for 10.
  std::vector<double> Values = test::Ar1Curve(20000, 500, 10, 0.6, 5);
  for (std::size_t I = 0; I < Values.size(); ++I) Values[I] += 0.05 * static_cast<double>(I);
  const TNoiseModel Model = FitNoiseModel(Values);
  EXPECT_NEAR(Model.Sigma, 10, 0.2);
  EXPECT_NEAR(Model.Slope, 0.05, 0.001);
  EXPECT_NEAR(Model.Autocorrelation[1], 0.6, 0.02);
  ASSERT_GE(Model.Ar.Coefficients.size(), 1u);
  EXPECT_NEAR(Model.Ar.Coefficients[0], 0.6, 0.03);
}

TEST(NoiseModel, ADipInTheBaselineDoesNotTiltTheTrend) {
  std::vector<double> Values = test::Ar1Curve(1000, 800, 4, 0, 8);
  for (std::size_t I = 940; I < 990; ++I) Values[I] -= 300;  // a cloud near the end
  const TNoiseModel Model = FitNoiseModel(Values);
  EXPECT_NEAR(Model.Slope, 0, 0.005);
  EXPECT_LT(Model.TrendFrames, 960u);
}

TEST(NoiseModel, ABaselineOfSeveralRangesIsMeasuredOnThemOnly) {
  // Quiet ranges around a stretch of frames that are loud, not numbers, or a deep dip; one trend
  // under the whole light curve.
  std::vector<double> Values = test::Ar1Curve(600, 800, 5, 0, 12);
  for (std::size_t I = 0; I < Values.size(); ++I) Values[I] += 0.2 * static_cast<double>(I);
  const std::vector<TDetRange> Ranges = {{0, 199}, {260, 449}, {520, 599}};
  for (std::size_t I = 200; I < 260; ++I) Values[I] = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t I = 450; I < 520; ++I) Values[I] += I % 2 ? 300 : -300;
  const TNoiseModel Model = FitNoiseModel(Values, Ranges);
  EXPECT_EQ(Model.Frames, 470u);
  EXPECT_NEAR(Model.Slope, 0.2, 0.005);
  EXPECT_NEAR(Model.Intercept, 800, 1.5);  // at light-curve index 0
  EXPECT_NEAR(Model.Sigma, 5, 0.4);
  EXPECT_LT(std::fabs(Model.Autocorrelation[1]), 0.12);
  // The whole light curve with the loud stretch: σ and ρ1 are the stretch's.
  std::vector<double> Finite = Values;
  for (std::size_t I = 200; I < 260; ++I) Finite[I] = 800;
  EXPECT_GT(FitNoiseModel(Finite).Sigma, 50);
}

TEST(NoiseModel, TheAutocorrelationPairsOnlyFramesOfTheBaseline) {
  // Two ranges of alternating values around a frame left out: lag k sums x[t] x[t+k] over the
  // pairs with both frames in the ranges (across the gap too), over Σ x² of the ranges.
  const double Gap = 100;
  const std::vector<double> Values = {1, -1, 1, -1, Gap, -1, 1, -1, 1};
  const std::vector<TDetRange> Ranges = {{0, 3}, {5, 8}};
  const std::vector<double> Rho = AutocorrelationOf(Values, Ranges, 4);
  const std::vector<double> Expected = {1, -6.0 / 8, 5.0 / 8, -4.0 / 8, 3.0 / 8};
  ASSERT_EQ(Rho.size(), Expected.size());
  for (std::size_t K = 0; K < Expected.size(); ++K) EXPECT_DOUBLE_EQ(Rho[K], Expected[K]) << K;
}

TEST(NoiseModel, RefusesBaselinesItCannotModel) {
  const double Nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> Good = test::Ar1Curve(40, 100, 3, 0, 1);
  std::vector<double> WithNan = Good;
  WithNan[17] = Nan;
  std::vector<double> Huge = Good;
  for (double& Value : Huge) Value *= 1e306;
  std::vector<double> OnALine(40);
  for (std::size_t I = 0; I < OnALine.size(); ++I) OnALine[I] = 3 + 2.0 * static_cast<double>(I);
  const struct {
    const char* Name;
    std::vector<double> Values;
    const char* Message;
  } Cases[] = {
      {"19 frames", std::vector<double>(Good.begin(), Good.begin() + 19), "at least 20"},
      {"not a number", WithNan, "value Nan at index 17"},
      {"huge values", Huge, "too large"},
      {"constant", std::vector<double>(40, 250.0), "no noise"},
      {"on a line", OnALine, "no noise"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      FitNoiseModel(Case.Values);
      ADD_FAILURE() << "accepted";
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
}

}  // namespace
}  // namespace nocturo
