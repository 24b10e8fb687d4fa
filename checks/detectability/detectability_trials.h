#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "checks/detectability/event_lengths.h"
#include "checks/detectability/noise_model.h"
#include "checks/detectability/trial_pool.h"

namespace nocturo {

// What the simulated observations of one run share. Everything is in units of σ: the noise has
// unit variance and the event depth is δ / σ.
struct TDetPlan {
  std::size_t Frames = 0;
  std::vector<TDetEventLength> Lengths;  // the durations, increasing
  std::vector<std::size_t> Windows;      // their distinct windows, increasing
  std::vector<std::size_t> WindowIndex;  // per duration: its window's index in Windows
  double Depth = 0;                      // δ / σ
  const TArSimulator* Simulator = nullptr;
  std::uint64_t Seed = 0;
  std::size_t Trials = 0;

  // Trials per batch of the pool: a few milliseconds of work.
  std::size_t Batch() const;
};

// Noise-only trials kept whole for the histogram of one window's statistic.
inline constexpr std::size_t kDetHistogramTrials = 50000;

// What the noise-only trials leave: enough for the thresholds and the histogram, in memory that
// grows with the false-alarm share of the trials only, not with all of them.
struct TNoiseTails {
  // Per window, the Keep largest statistics of all trials, in no order: the smallest of them is
  // the Keep-th largest statistic, whichever thread computed which trial.
  std::vector<std::vector<double>> Largest;
  // The statistics of window SampleWindow in the first kDetHistogramTrials trials, in order.
  std::vector<double> Sample;
};

// The noise-only statistic of every trial through every window. One noise series per trial,
// looked at through all the windows.
TNoiseTails NoiseStatistics(const TDetPlan& Plan, std::size_t Keep, std::size_t SampleWindow,
                            TTrialPool& Pool);

// Per duration, the trials (fresh noise, not that of the thresholds) whose statistic exceeds the
// duration's threshold (Thresholds: per window, in σ) with the best window overlapping the
// event. With no event (depth 0) every trial above the threshold counts: the false alarms.
std::vector<std::size_t> EventHits(const TDetPlan& Plan, const std::vector<double>& Thresholds,
                                   TTrialPool& Pool);

// The start (frames) of the event of Length in one trial: a random whole frame for an event of
// whole frames, a random time otherwise; the event always ends inside the observation.
double EventStartOf(const TDetEventLength& Length, std::size_t Frames, TPhiloxStream& Stream);

}  // namespace nocturo
