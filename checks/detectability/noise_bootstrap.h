#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "checks/detectability/detectability.h"
#include "checks/detectability/event_lengths.h"
#include "checks/detectability/noise_model.h"
#include "checks/detectability/trial_pool.h"

namespace nocturo {

// Parametric copies of the baseline refitted for the noise interval. 64 put each end of a
// 2.5 … 97.5 % range between the first three order statistics: enough to show how far the noise
// estimate lets P move, at a fifth of the run's own work (see BootstrapTrials).
inline constexpr std::size_t kDetBootstrapRefits = 64;

// Trials per refit for a run of Trials trials: a 25th of them, at least 400 (all of them when
// fewer). Every refit filters the same noise draws (common random numbers), so the difference
// between a refit's P and the run's model's P on those draws carries a Monte Carlo error of
// about √(|ΔP| / trials): 0.005 for a ΔP of 0.05 at 2,000 trials, a few per cent of the spread's
// variance, which it widens a little. Added to the run's own P, the differences leave out the
// small sample's error shared by all refits (see NoiseInterval).
std::size_t BootstrapTrials(std::size_t Trials);

// What the noise interval is computed from.
struct TBootstrapInputs {
  std::size_t Frames = 0;               // N of the light curve
  std::span<const TDetRange> Baseline;  // the ranges measured
  const TNoiseModel* Noise = nullptr;   // the model fitted to them
  std::optional<std::size_t> ArOrder;   // the forced order, if any
  double MagDrop = 0;                   // ΔM
  TDetEventLength Length;               // the predicted duration
  double Threshold = 0;                 // τ at its window, σ
  double FalseAlarm = 0;                // α
  double Probability = 0;               // P at it, from the run's own trials
  std::uint64_t Seed = 0;
  std::size_t Trials = 0;  // per refit
};

// Work of the refits and of the trials with Models distinct noise models, in the pool's units
// (see kDetSeriesWork).
double BootstrapRefitWork(const TBootstrapInputs& Inputs);
double BootstrapTrialWork(const TBootstrapInputs& Inputs, std::size_t Models);

struct TNoiseInterval {
  double Low = 0;
  double High = 0;
  std::size_t Refits = 0;  // copies refitted (a copy the fit refuses is left out)
};

// The 2.5 … 97.5 % range of P at the predicted duration over kDetBootstrapRefits parametric
// copies of the baseline: each drawn from the fitted model (its trend, σ and AR noise, over the
// baseline's span, read at its frames), refitted (trend, σ, AR order and coefficients), and its
// P recomputed on Inputs.Trials trials with its own threshold. Deterministic whatever the
// threads: every copy and every trial has its own stream.
TNoiseInterval NoiseInterval(const TBootstrapInputs& Inputs, TTrialPool& Pool);

}  // namespace nocturo
