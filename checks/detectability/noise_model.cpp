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

// Least-squares line through the kept values, the frames counted from Centre.
TLine FitLine(std::span<const double> Values, const std::vector<char>& Keep, double Centre) {
  double Count = 0, SumT = 0, SumY = 0;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    if (!Keep[I]) continue;
    Count += 1;
    SumT += static_cast<double>(I) - Centre;
    SumY += Values[I];
  }
  const double MeanT = SumT / Count, MeanY = SumY / Count;
  double Stt = 0, Sty = 0;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    if (!Keep[I]) continue;
    const double T = static_cast<double>(I) - Centre - MeanT;
    Stt += T * T;
    Sty += T * (Values[I] - MeanY);
  }
  TLine Line;
  Line.Slope = Stt > 0 ? Sty / Stt : 0;
  Line.Intercept = MeanY - Line.Slope * MeanT;
  if (!std::isfinite(Line.Slope) || !std::isfinite(Line.Intercept)) ThrowTooLarge();
  return Line;
}

// A least-squares line refitted without the frames beyond kTrendClip standard deviations, until
// the kept frames stop changing. Robust to a dip or a flash in the baseline, and O(N) a pass,
// where a Theil-Sen line would weigh O(N²) pairs on recordings of tens of thousands of frames.
TLine FitTrend(std::span<const double> Centred, double Centre, std::size_t& KeptFrames) {
  const std::size_t N = Centred.size();
  std::vector<char> Keep(N, 1);
  KeptFrames = N;
  TLine Line = FitLine(Centred, Keep, Centre);
  for (int Pass = 1; Pass < kTrendPasses; ++Pass) {
    double Sum = 0;
    for (std::size_t I = 0; I < N; ++I) {
      if (!Keep[I]) continue;
      const double R =
          Centred[I] - (Line.Intercept + Line.Slope * (static_cast<double>(I) - Centre));
      Sum += R * R;
    }
    const double Limit = kTrendClip * std::sqrt(Sum / static_cast<double>(KeptFrames - 2));
    if (!(Limit > 0)) break;  // on a line already, or overflowed (caught below)
    std::vector<char> Next(N, 0);
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < N; ++I) {
      const double R =
          Centred[I] - (Line.Intercept + Line.Slope * (static_cast<double>(I) - Centre));
      Next[I] = std::fabs(R) <= Limit;
      Kept += Next[I];
    }
    // Half the baseline beyond 3σ is no outlier: the fit stays as it is.
    if (Next == Keep || Kept < N / 2 || Kept < 3) break;
    Keep = std::move(Next);
    KeptFrames = Kept;
    Line = FitLine(Centred, Keep, Centre);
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
  const std::size_t N = Values.size();
  MaxLag = std::min(MaxLag, N == 0 ? 0 : N - 1);
  double Mean = 0;
  for (const double Value : Values) Mean += Value;
  Mean /= static_cast<double>(N);
  std::vector<double> Rho(MaxLag + 1, 0);
  double Zero = 0;
  for (const double Value : Values) Zero += (Value - Mean) * (Value - Mean);
  Rho[0] = 1;
  for (std::size_t K = 1; K <= MaxLag; ++K) {
    double Sum = 0;
    for (std::size_t T = 0; T + K < N; ++T) Sum += (Values[T] - Mean) * (Values[T + K] - Mean);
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

TNoiseModel FitNoiseModel(std::span<const double> Baseline, std::size_t FirstFrame,
                          std::optional<std::size_t> ForcedOrder) {
  const std::size_t N = Baseline.size();
  if (N < kDetMinBaselineFrames)
    throw TNocturoError("The baseline has " + std::to_string(N) + " frame(s): at least " +
                        std::to_string(kDetMinBaselineFrames) + " are needed to model its noise.");
  for (std::size_t I = 0; I < N; ++I)
    if (!std::isfinite(Baseline[I]))
      throw TNocturoError("The baseline holds the value " + GeneralNumber(Baseline[I]) +
                          " at index " + std::to_string(FirstFrame + I) +
                          ". Leave that frame out of the baseline or repair the light curve.");
  TNoiseModel Model;
  Model.Frames = N;
  for (const double Value : Baseline) Model.Mean += Value;
  Model.Mean /= static_cast<double>(N);
  if (!std::isfinite(Model.Mean)) ThrowTooLarge();

  // The fit runs on the values less their mean, frames counted from the middle, so that large
  // levels and long recordings lose no digits.
  std::vector<double> Residuals(N);
  for (std::size_t I = 0; I < N; ++I) Residuals[I] = Baseline[I] - Model.Mean;
  const double Centre = static_cast<double>(N - 1) / 2;
  const TLine Line = FitTrend(Residuals, Centre, Model.TrendFrames);
  Model.Slope = Line.Slope;
  Model.Intercept = Model.Mean + Line.Intercept - Line.Slope * Centre;

  // σ and the autocorrelation come from every frame of the baseline, the clipped ones too: the
  // clipping only keeps them from tilting the line.
  // Their squares are summed over the largest, so that neither tiny nor large values underflow
  // or overflow.
  double Scale = 0;
  for (std::size_t I = 0; I < N; ++I) {
    Residuals[I] -= Line.Intercept + Line.Slope * (static_cast<double>(I) - Centre);
    Scale = std::max(Scale, std::fabs(Residuals[I]));
  }
  if (!std::isfinite(Scale)) ThrowTooLarge();
  double Sum = 0;
  if (Scale > 0)
    for (double& Residual : Residuals) {
      Residual /= Scale;
      Sum += Residual * Residual;
    }
  Model.Sigma = Scale * std::sqrt(Sum / static_cast<double>(N - 2));
  if (!std::isfinite(Model.Sigma)) ThrowTooLarge();
  // Residuals at the rounding level of the values are no noise either.
  double Largest = 0;
  for (const double Value : Baseline) Largest = std::max(Largest, std::fabs(Value));
  if (!(Model.Sigma > 1e-12 * Largest))
    throw TNocturoError(
        "The baseline values lie on a straight line: there is no noise to measure (σ = 0).");

  const std::size_t Lags = std::min(kDetMaxLag, N / 5);
  if (ForcedOrder && *ForcedOrder > Lags)
    throw TNocturoError("An AR order of " + std::to_string(*ForcedOrder) + " needs more than the " +
                        std::to_string(Lags) + " lags this baseline allows.");
  Model.Autocorrelation = AutocorrelationOf(Residuals, Lags);
  Model.Ar = ForcedOrder ? FitYuleWalker(Model.Autocorrelation, *ForcedOrder)
                         : SelectArModel(Model.Autocorrelation, N);
  return Model;
}

}  // namespace nocturo
