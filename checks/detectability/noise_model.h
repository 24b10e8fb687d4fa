#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/random_streams.h"

namespace nocturo {

// Fewest baseline frames whose noise the run models.
inline constexpr std::size_t kDetMinBaselineFrames = 20;
// Largest autocorrelation lag measured (fewer on a short baseline: one lag per five frames).
inline constexpr std::size_t kDetMaxLag = 10;

// An autoregressive model of unit-variance noise: x[t] = Σ φ[i] x[t-1-i] + e[t], the innovations
// e of variance InnovationRatio (as a share of the series' variance).
struct TArModel {
  std::vector<double> Coefficients;  // φ1 … φp; empty for white noise
  double InnovationRatio = 1;
};

// The noise of a baseline as the detectability run models it.
struct TNoiseModel {
  std::size_t Frames = 0;               // baseline frames
  double Mean = 0;                      // B: the mean of the baseline values
  double Intercept = 0;                 // the robust trend line at light-curve index 0
  double Slope = 0;                     // its slope, ADU per frame
  std::size_t TrendFrames = 0;          // frames the final trend fit kept
  double Sigma = 0;                     // standard deviation of the detrended residuals
  std::vector<double> Autocorrelation;  // of the residuals, lags 0 … L
  TArModel Ar;                          // chosen by AICc among the orders 0 … L
};

// Sample autocorrelation of Values about their mean at lags 0 … MaxLag: Σ x[t] x[t+k] over
// Σ x[t]², the form whose Toeplitz matrix is never indefinite.
std::vector<double> AutocorrelationOf(std::span<const double> Values, std::size_t MaxLag);
// The same over the frames of Ranges only (indices into Values, increasing and apart), about
// their mean: a lag-k pair counts when both its frames lie in the ranges. The sums are those of
// the series with zeros outside the ranges, so the form stays never indefinite.
std::vector<double> AutocorrelationOf(std::span<const double> Values,
                                      std::span<const TDetRange> Ranges, std::size_t MaxLag);

// The Yule-Walker model of order Order (Levinson-Durbin) for the autocorrelation Rho[0 … ≥ Order].
// The recursion stops at the last stable order when Rho allows no model of a higher one.
TArModel FitYuleWalker(std::span<const double> Rho, std::size_t Order);

// The Yule-Walker model whose order 0 … Rho.size()-1 minimises the corrected Akaike criterion
// n ln(v) + 2p + 2p(p+1)/(n-p-1) for SampleCount values; ties go to the lower order. The
// correction keeps the spurious coefficients of a short baseline out.
TArModel SelectArModel(std::span<const double> Rho, std::size_t SampleCount);

// Fits the noise model to the frames of LightCurve in Baseline (ranges of indices, increasing,
// apart and inside the light curve; the whole light curve when empty): the trend is one line
// across the ranges (x the light-curve index), σ and the autocorrelation are those of its
// residuals in the ranges. Values outside the ranges are never read. Throws TNocturoError for
// fewer than 20 frames, a value that is not finite, values too large to measure, and a baseline
// without noise. ForcedOrder fixes the AR order.
TNoiseModel FitNoiseModel(std::span<const double> LightCurve,
                          std::span<const TDetRange> Baseline = {},
                          std::optional<std::size_t> ForcedOrder = std::nullopt);

// Generates the model's noise with unit variance: Gaussian innovations through the AR filter
// after a burn-in long enough for the zero start to be forgotten (the start's share of the
// variance below 1e-14; at most kMaxBurnIn steps).
class TArSimulator {
 public:
  static constexpr std::size_t kMaxBurnIn = 20000;

  explicit TArSimulator(const TArModel& Model);
  std::size_t BurnIn() const { return BurnInSteps; }

  // One realisation to draw: from the stream Id into Work[0 … BurnIn() + Count), the series
  // proper being its last Count values, with their running sums in Prefix[0 … Count]
  // (Prefix[0] = 0).
  struct TSeries {
    TStreamId Id;
    double* Work = nullptr;
    double* Prefix = nullptr;
    // For Filter: the standard normal numbers, when not in Work (left as they are).
    const double* Innovations = nullptr;
  };
  // Series drawn together: each one's arithmetic is that of the series drawn alone, interleaved
  // so that one series' chain of sums runs while another's waits.
  static constexpr std::size_t kLanes = 4;

  // Draws up to kLanes series; Bits is a scratch buffer for the draws.
  void Generate(std::span<const TSeries> Series, std::size_t Count, TNormalScratch& Bits) const;
  // The same from standard normal numbers already drawn, in each Innovations[0 … BurnIn() +
  // Count) or else in Work (Id unused): several models can filter the same numbers.
  void Filter(std::span<const TSeries> Series, std::size_t Count) const;

 private:
  std::vector<double> Phi;
  double InnovationScale = 1;
  std::size_t BurnInSteps = 0;
};

// Count values of the model's noise with standard deviation Sigma, from its own stream of Seed.
std::vector<double> SimulateArNoise(const TArModel& Model, double Sigma, std::size_t Count,
                                    std::uint64_t Seed);

}  // namespace nocturo
