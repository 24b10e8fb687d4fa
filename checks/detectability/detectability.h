#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "checks/detectability/detectability_errors.h"

namespace nocturo {

// Default false-alarm rate: the share of noise-only observations allowed above the threshold.
inline constexpr double kDetDefaultFalseAlarm = 0.003;

// Default trials per duration. The threshold is the (1 - α) quantile of T noise-only statistics;
// its standard error is √(α(1 - α)/T) / f(τ), f the statistic's density at τ. For a statistic of
// Gaussian tail at α = 0.003 (τ = 2.75 of its spread, f = 0.0091 of its spread⁻¹) that is
// 0.97 % of τ at T = 50,000; the statistic, a largest drop over many windows, has a narrower tail
// and so a smaller error. 50,000 trials give τ to about 1 % and P to ±0.44 % (95 %) at most.
inline constexpr std::size_t kDetDefaultTrials = 50000;

// Most trials per duration. The noise-only trials keep their ⌊αT⌋ + 1 largest statistics per
// window for the threshold, and their largest tenth with the trials' numbers for the adjusted
// p-value: at α = 0.5 and 64 windows, 500,000 trials hold about 230 MB.
inline constexpr std::size_t kDetMaxTrials = 500000;

// Longest frame time, in seconds: an hour per frame is beyond any occultation recording.
inline constexpr double kDetMaxFrameSeconds = 3600;

// Default seed of the random streams: a fixed one, so a run repeats unless asked otherwise.
inline constexpr std::uint64_t kDetDefaultSeed = 0x4E4F4354'55524F31ull;

// Number of bins of the noise-only statistics' histogram kept for a chart.
inline constexpr std::size_t kDetHistogramBins = 60;

// Indices First … Last of the light curve, both included.
struct TDetRange {
  std::size_t First = 0;
  std::size_t Last = 0;
  friend bool operator==(const TDetRange&, const TDetRange&) = default;
};

// What the run is asked.
struct TDetOptions {
  double MagDrop = 0;           // ΔM of the event, magnitudes (0: no event, P is the false alarm)
  double PredictedSeconds = 0;  // the predicted duration of the event
  // The durations looked at, in seconds; empty: the grid around the prediction (see
  // DurationGridSeconds). The prediction is added when the list lacks it.
  std::vector<double> DurationSeconds;
  // The baseline: ranges of indices into the light curve, increasing and apart (the whole of it
  // when empty). The trend is fitted across them; σ and the noise model are measured on them,
  // the autocorrelation only over pairs of frames that both lie in the baseline.
  std::vector<TDetRange> Baseline;
  std::optional<std::size_t> ArOrder;  // forces the AR order instead of the AICc choice
  double FalseAlarm = kDetDefaultFalseAlarm;
  std::size_t Trials = kDetDefaultTrials;
  std::uint64_t Seed = kDetDefaultSeed;
  unsigned Threads = 0;  // 0: one per hardware thread; the results do not depend on it
};

// How the caller follows and stops a run. Progress gets the share of trials done (0 … 1), from
// the calling thread, about every 40 ms and once with 1 at the end. A stop request ends the run
// within about 40 ms with TDetCancelled.
struct TDetControl {
  std::function<void(double)> Progress;
  std::stop_token Stop;
  // Stop once the light curve and the settings are accepted, before the trials: the run refuses
  // what it would refuse, and gives no outcome.
  bool CheckOnly = false;
};

// The figures of one duration.
struct TDetDurationResult {
  double Seconds = 0;
  double Frames = 0;              // Seconds over the frame time
  std::size_t Window = 0;         // frames of the sliding window
  double Threshold = 0;           // τ, ADU: the (1 - α) quantile of the noise-only statistic
  double DepthOverThreshold = 0;  // δ (scaled for an event shorter than a frame) over τ
  std::size_t Hits = 0;           // trials counted in P
  double Probability = 0;         // P: hits over trials
  double ProbabilityLow = 0;      // its 95 % Wilson score interval
  double ProbabilityHigh = 0;
  bool Predicted = false;  // the predicted duration's row
  // The light curve itself, detrended with the baseline's line: its largest statistic at this
  // duration's window, where that window starts (an index of the light curve), and its p-value
  // against the noise-only trials, (k + 1)/(T + 1) with k trials at or above it. Values that are
  // not numbers (allowed outside the baseline) are left out: the windows holding one are
  // skipped, and they count in no outside mean. With no window left: 0, 0 and 1.
  double ObservedStatistic = 0;  // ADU
  std::size_t ObservedStart = 0;
  double ObservedPValue = 1;
};

// The light curve's most significant dip among the durations looked at: the smallest p-value,
// among equal ones the largest statistic over its τ.
struct TDetObservedDip {
  std::size_t DurationIndex = 0;  // its row in TDetOutcome::Durations
  std::size_t FirstIndex = 0;     // its window's first and last light-curve indices
  std::size_t LastIndex = 0;
  double Seconds = 0;       // the row's duration
  double Depth = 0;         // ADU: the row's observed statistic
  double MagDrop = 0;       // -2.5 log10(1 - Depth / B); infinite when Depth ≥ B
  double PValue = 1;        // at its duration
  double PAdjusted = 1;     // for every duration looked at
  bool InBaseline = false;  // its window overlaps the baseline
  // The baseline without the dip's window, when InBaseline (empty when nothing would be left).
  std::vector<TDetRange> BaselineWithout;
};

// Equal-width histogram of the noise-only statistic (ADU) for the predicted duration, over the
// first 50,000 trials (all of them when there are fewer).
struct TDetHistogram {
  std::vector<double> Edges;        // kDetHistogramBins + 1 edges
  std::vector<std::size_t> Counts;  // kDetHistogramBins counts
};

// One simulated observation, from the run's own noise model and seed, with an event of the
// minimum detectable duration (the predicted duration when none is detectable).
struct TDetExample {
  double Seconds = 0;
  std::vector<double> Values;  // ADU: B + noise - event
  double EventStart = 0;       // frames, from the first value
  double EventFrames = 0;
  std::size_t Window = 0;
  std::size_t DetectedStart = 0;  // the best window's first frame
  double Statistic = 0;           // its drop, ADU
  bool Detected = false;          // above τ and overlapping the event
};

enum class TDetVerdict { Detectable, Marginal, NotDetectable };
// "Detectable" (P ≥ 0.9), "Marginal", "Not detectable" (P < 0.5).
std::string_view VerdictText(TDetVerdict Verdict);

struct TDetOutcome {
  std::size_t Frames = 0;  // N
  double FrameTimeMs = 0;
  std::vector<TDetRange> Baseline;      // the ranges measured, increasing
  double BaselineMean = 0;              // B
  double Sigma = 0;                     // σ of the detrended baseline
  double TrendSlope = 0;                // ADU per frame
  double TrendIntercept = 0;            // the trend line at light-curve index 0, ADU
  std::vector<double> Autocorrelation;  // lags 0 … L of the residuals
  std::size_t ArOrder = 0;
  std::vector<double> ArCoefficients;
  double InnovationVariance = 0;  // ADU²
  double InnovationRatio = 1;     // the same over σ²
  std::size_t BurnIn = 0;         // steps run before each simulated observation
  double MagDrop = 0;
  double EventDepth = 0;       // δ, ADU
  double EventDepthSigma = 0;  // δ / σ
  double FalseAlarm = 0;       // α
  std::size_t Trials = 0;
  std::uint64_t Seed = 0;
  std::vector<TDetDurationResult> Durations;   // in increasing duration
  std::optional<double> MinDetectableSeconds;  // smallest duration with δ > τ
  std::optional<double> P90Seconds;            // smallest duration with P ≥ 0.9
  double PredictedSeconds = 0;
  double PredictedProbability = 0;
  double PredictedProbabilityLow = 0;
  double PredictedProbabilityHigh = 0;
  // The 2.5 … 97.5 % range of P at the prediction over refits of parametric bootstrap copies of
  // the baseline: what the uncertainty of the noise estimate allows, beside the Monte Carlo
  // interval above. With no event (ΔM 0) P is the false-alarm rate whatever the noise: both are
  // P, and no copies are drawn (BootstrapRefits and BootstrapTrials 0).
  double PredictedProbabilityNoiseLow = 0;
  double PredictedProbabilityNoiseHigh = 0;
  std::size_t BootstrapRefits = 0;  // bootstrap copies refitted
  std::size_t BootstrapTrials = 0;  // trials per refit
  TDetObservedDip Observed;
  // The baseline holds fewer than ten windows of the longest duration looked at: τ may be low
  // for events that long.
  bool ShortBaseline = false;
  TDetVerdict Verdict = TDetVerdict::NotDetectable;
  TDetHistogram NoiseHistogram;
  TDetExample Example;
};

// Would an event of the predicted duration and magnitude drop have stood out of this light
// curve's noise? LightCurve holds the signal minus background of the kept frames, in frame
// order; FrameSeconds is the time of one frame. Throws TNocturoError with a message for an input
// the run refuses, TDetCancelled when stopped. The same input, options and seed give the same
// outcome bit for bit, whatever the number of threads.
TDetOutcome RunDetectability(std::span<const double> LightCurve, double FrameSeconds,
                             const TDetOptions& Options, const TDetControl& Control = {});

}  // namespace nocturo
