#include "checks/detectability/noise_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/nocturo_error.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// The trend fit drops the frames farther than this many standard deviations from the line, then
// fits again, at most kTrendPasses times.
constexpr double kTrendClip = 3;
constexpr int kTrendPasses = 10;

[[noreturn]] void ThrowTooLarge() {
  throw TNocturoError(
      "The baseline values are too large to measure their noise. Check the light curve.");
}

struct TLine {
  double Intercept = 0;  // at the centre frame
  double Slope = 0;
};

// Least-squares line through the kept points (X[i], Y[i]).
TLine FitLine(const std::vector<double>& X, const std::vector<double>& Y,
              const std::vector<char>& Keep) {
  double Count = 0, SumX = 0, SumY = 0;
  for (std::size_t I = 0; I < X.size(); ++I) {
    if (!Keep[I]) continue;
    Count += 1;
    SumX += X[I];
    SumY += Y[I];
  }
  const double MeanX = SumX / Count, MeanY = SumY / Count;
  double Sxx = 0, Sxy = 0;
  for (std::size_t I = 0; I < X.size(); ++I) {
    if (!Keep[I]) continue;
    const double T = X[I] - MeanX;
    Sxx += T * T;
    Sxy += T * (Y[I] - MeanY);
  }
  TLine Line;
  Line.Slope = Sxx > 0 ? Sxy / Sxx : 0;
  Line.Intercept = MeanY - Line.Slope * MeanX;
  if (!std::isfinite(Line.Slope) || !std::isfinite(Line.Intercept)) ThrowTooLarge();
  return Line;
}

// A least-squares line refitted without the points beyond kTrendClip standard deviations, until
// the kept points stop changing. Robust to a dip or a flash in the baseline, and O(N) a pass,
// where a Theil-Sen line would weigh O(N²) pairs on recordings of tens of thousands of frames.
TLine FitTrend(const std::vector<double>& X, const std::vector<double>& Y,
               std::size_t& KeptFrames) {
  const std::size_t N = X.size();
  std::vector<char> Keep(N, 1);
  KeptFrames = N;
  TLine Line = FitLine(X, Y, Keep);
  for (int Pass = 1; Pass < kTrendPasses; ++Pass) {
    double Sum = 0;
    for (std::size_t I = 0; I < N; ++I) {
      if (!Keep[I]) continue;
      const double R = Y[I] - (Line.Intercept + Line.Slope * X[I]);
      Sum += R * R;
    }
    const double Limit = kTrendClip * std::sqrt(Sum / static_cast<double>(KeptFrames - 2));
    if (!(Limit > 0)) break;  // on a line already, or overflowed (caught below)
    std::vector<char> Next(N, 0);
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < N; ++I) {
      const double R = Y[I] - (Line.Intercept + Line.Slope * X[I]);
      Next[I] = std::fabs(R) <= Limit;
      Kept += Next[I];
    }
    // Half the baseline beyond 3σ is no outlier: the fit stays as it is.
    if (Next == Keep || Kept < N / 2 || Kept < 3) break;
    Keep = std::move(Next);
    KeptFrames = Kept;
    Line = FitLine(X, Y, Keep);
  }
  return Line;
}

// Runs the Levinson-Durbin recursion on Rho up to MaxOrder, calling Visit(order, coefficients,
// innovation ratio) for every order reached, 0 first. Stops early at an order whose reflection
// coefficient is not strictly inside (-1, 1): no stable model of that order exists.
template <typename TVisit>
void LevinsonDurbin(std::span<const double> Rho, std::size_t MaxOrder, TVisit&& Visit) {
  MaxOrder = std::min(MaxOrder, Rho.empty() ? 0 : Rho.size() - 1);
  const double R0 = Rho.empty() ? 1 : Rho[0];
  std::vector<double> A, Next;
  double V = 1;
  Visit(std::size_t{0}, A, V);
  if (!(R0 > 0) || !std::isfinite(R0)) return;
  for (std::size_t K = 1; K <= MaxOrder; ++K) {
    double Acc = Rho[K] / R0;
    for (std::size_t J = 1; J < K; ++J) Acc -= A[J - 1] * (Rho[K - J] / R0);
    const double Kappa = Acc / V;
    if (!(std::fabs(Kappa) < 1)) return;
    Next.assign(K, 0);
    for (std::size_t J = 1; J < K; ++J) Next[J - 1] = A[J - 1] - Kappa * A[K - J - 1];
    Next[K - 1] = Kappa;
    A.swap(Next);
    V *= 1 - Kappa * Kappa;
    if (!(V > 0)) return;
    Visit(K, A, V);
  }
}

}  // namespace

std::vector<double> AutocorrelationOf(std::span<const double> Values, std::size_t MaxLag) {
  const TDetRange Whole{0, Values.empty() ? 0 : Values.size() - 1};
  if (Values.empty()) return {1};
  return AutocorrelationOf(Values, {&Whole, 1}, MaxLag);
}

std::vector<double> AutocorrelationOf(std::span<const double> Values,
                                      std::span<const TDetRange> Ranges, std::size_t MaxLag) {
  double Mean = 0, Count = 0;
  for (const TDetRange& Range : Ranges)
    for (std::size_t T = Range.First; T <= Range.Last; ++T) {
      Mean += Values[T];
      Count += 1;
    }
  Mean /= Count;
  MaxLag = std::min(MaxLag, Count < 1 ? 0 : static_cast<std::size_t>(Count) - 1);
  // The ranges' span with zeros between them.
  const std::size_t First = Ranges.front().First;
  std::vector<double> Centred(Ranges.back().Last - First + 1, 0.0);
  for (const TDetRange& Range : Ranges)
    for (std::size_t T = Range.First; T <= Range.Last; ++T) Centred[T - First] = Values[T] - Mean;
  const std::size_t N = Centred.size();
  std::vector<double> Rho(MaxLag + 1, 0);
  double Zero = 0;
  for (const double Value : Centred) Zero += Value * Value;
  Rho[0] = 1;
  for (std::size_t K = 1; K <= MaxLag && K < N; ++K) {
    double Sum = 0;
    for (std::size_t T = 0; T + K < N; ++T) Sum += Centred[T] * Centred[T + K];
    Rho[K] = Zero > 0 ? Sum / Zero : 0;
  }
  return Rho;
}

TArModel FitYuleWalker(std::span<const double> Rho, std::size_t Order) {
  TArModel Model;
  LevinsonDurbin(Rho, Order, [&Model](std::size_t, const std::vector<double>& A, double V) {
    Model.Coefficients = A;
    Model.InnovationRatio = V;
  });
  return Model;
}

TArModel SelectArModel(std::span<const double> Rho, std::size_t SampleCount) {
  const double N = static_cast<double>(SampleCount);
  TArModel Best;
  double BestScore = 0;
  LevinsonDurbin(Rho, Rho.size(), [&](std::size_t Order, const std::vector<double>& A, double V) {
    const double P = static_cast<double>(Order);
    if (N - P - 1 <= 0) return;
    const double Score = N * std::log(V) + 2 * P + 2 * P * (P + 1) / (N - P - 1);
    if (Order == 0 || Score < BestScore) {
      BestScore = Score;
      Best.Coefficients = A;
      Best.InnovationRatio = V;
    }
  });
  return Best;
}

TNoiseModel FitNoiseModel(std::span<const double> LightCurve, std::span<const TDetRange> Baseline,
                          std::optional<std::size_t> ForcedOrder) {
  const TDetRange Whole{0, LightCurve.empty() ? 0 : LightCurve.size() - 1};
  if (Baseline.empty() && !LightCurve.empty()) Baseline = {&Whole, 1};
  // The baseline's frames: their light-curve indices and values.
  std::vector<double> X, Y;
  for (const TDetRange& Range : Baseline)
    for (std::size_t I = Range.First; I <= Range.Last; ++I) {
      X.push_back(static_cast<double>(I));
      Y.push_back(LightCurve[I]);
    }
  const std::size_t N = Y.size();
  if (N < kDetMinBaselineFrames)
    throw TNocturoError("The baseline has " + std::to_string(N) + " frame(s): at least " +
                        std::to_string(kDetMinBaselineFrames) + " are needed to model its noise.");
  for (std::size_t I = 0; I < N; ++I)
    if (!std::isfinite(Y[I]))
      throw TNocturoError("The baseline holds the value " + GeneralNumber(Y[I]) + " at index " +
                          std::to_string(static_cast<std::size_t>(X[I])) +
                          ". Leave that frame out of the baseline or repair the light curve.");
  TNoiseModel Model;
  Model.Frames = N;
  for (const double Value : Y) Model.Mean += Value;
  Model.Mean /= static_cast<double>(N);
  if (!std::isfinite(Model.Mean)) ThrowTooLarge();

  // The fit runs on the values less their mean, frames counted from the middle of the baseline,
  // so that large levels and long recordings lose no digits.
  const double Centre = (X.front() + X.back()) / 2;
  for (std::size_t I = 0; I < N; ++I) {
    X[I] -= Centre;
    Y[I] -= Model.Mean;
  }
  const TLine Line = FitTrend(X, Y, Model.TrendFrames);
  Model.Slope = Line.Slope;
  Model.Intercept = Model.Mean + Line.Intercept - Line.Slope * Centre;

  // σ and the autocorrelation come from every frame of the baseline, the clipped ones too: the
  // clipping only keeps them from tilting the line.
  // Their squares are summed over the largest, so that neither tiny nor large values underflow
  // or overflow.
  double Scale = 0;
  for (std::size_t I = 0; I < N; ++I) {
    Y[I] -= Line.Intercept + Line.Slope * X[I];
    Scale = std::max(Scale, std::fabs(Y[I]));
  }
  if (!std::isfinite(Scale)) ThrowTooLarge();
  double Sum = 0;
  if (Scale > 0)
    for (double& Residual : Y) {
      Residual /= Scale;
      Sum += Residual * Residual;
    }
  Model.Sigma = Scale * std::sqrt(Sum / static_cast<double>(N - 2));
  if (!std::isfinite(Model.Sigma)) ThrowTooLarge();
  // Residuals at the rounding level of the values are no noise either.
  double Largest = 0;
  for (const TDetRange& Range : Baseline)
    for (std::size_t I = Range.First; I <= Range.Last; ++I)
      Largest = std::max(Largest, std::fabs(LightCurve[I]));
  if (!(Model.Sigma > 1e-12 * Largest))
    throw TNocturoError(
        "The baseline values lie on a straight line: there is no noise to measure (σ = 0).");

  const std::size_t Lags = std::min(kDetMaxLag, N / 5);
  if (ForcedOrder && *ForcedOrder > Lags)
    throw TNocturoError("An AR order of " + std::to_string(*ForcedOrder) + " needs more than the " +
                        std::to_string(Lags) + " lags this baseline allows.");
  // The residuals laid out at their light-curve indices, for pairs of frames inside the ranges.
  std::vector<double> Residuals(LightCurve.size(), 0.0);
  std::size_t Next = 0;
  for (const TDetRange& Range : Baseline)
    for (std::size_t I = Range.First; I <= Range.Last; ++I) Residuals[I] = Y[Next++];
  Model.Autocorrelation = AutocorrelationOf(Residuals, Baseline, Lags);
  Model.Ar = ForcedOrder ? FitYuleWalker(Model.Autocorrelation, *ForcedOrder)
                         : SelectArModel(Model.Autocorrelation, N);
  return Model;
}

}  // namespace nocturo
