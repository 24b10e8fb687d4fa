#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "checks/detectability/event_lengths.h"
#include "checks/detectability/noise_model.h"
#include "checks/detectability/trial_pool.h"

namespace nocturo {

// The progress counts work in scans of one window over a simulated observation; drawing the
// observation's noise costs about this many of them.
inline constexpr double kDetSeriesWork = 27;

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
  // The work of one noise-only trial and of one event trial, in the pool's units.
  double NoiseTrialWork() const;
  double EventTrialWork() const;
};

// Noise-only trials kept whole for the histogram of one window's statistic.
inline constexpr std::size_t kDetHistogramTrials = 50000;

// A noise-only statistic and the trial it came from.
struct TRankedStatistic {
  double Value = 0;
  std::uint32_t Trial = 0;
};

// What the noise-only trials are asked besides the thresholds.
struct TNoiseRequest {
  std::size_t Keep = 1;        // largest statistics kept per window, for the threshold
  std::size_t RankedKeep = 1;  // largest statistics kept per window with their trials
  // Per window, in σ: the light curve's own statistic, whose trials at or above it are counted.
  std::span<const double> Observed;
  std::size_t SampleWindow = 0;  // the window whose statistics the histogram shows
};

// What the noise-only trials leave: enough for the thresholds, the p-values and the histogram,
// in memory that grows with the kept share of the trials only, not with all of them.
struct TNoiseTails {
  // Per window, the Keep largest statistics of all trials, in no order: the smallest of them is
  // the Keep-th largest statistic, whichever thread computed which trial.
  std::vector<std::vector<double>> Largest;
  // Per window, the RankedKeep largest with their trials, largest first (ties: the earlier
  // trial first), for the p-value adjusted over the windows.
  std::vector<std::vector<TRankedStatistic>> Ranked;
  // Per window, the trials whose statistic is at or above Observed.
  std::vector<std::size_t> AtOrAbove;
  // The statistics of window SampleWindow in the first kDetHistogramTrials trials, in order.
  std::vector<double> Sample;
};

// The noise-only statistic of every trial through every window. One noise series per trial,
// looked at through all the windows.
TNoiseTails NoiseStatistics(const TDetPlan& Plan, const TNoiseRequest& Request, TTrialPool& Pool);

// Per duration, the trials (fresh noise, not that of the thresholds) whose statistic exceeds the
// duration's threshold (Thresholds: per window, in σ) with the best window overlapping the
// event. With no event (depth 0) every trial above the threshold counts: the false alarms. A
// trial's noise is shared by every duration; its event's start is drawn from the duration's own
// stream, so a duration's hits do not depend on the other durations.
std::vector<std::size_t> EventHits(const TDetPlan& Plan, const std::vector<double>& Thresholds,
                                   TTrialPool& Pool);

// The start (frames) of an event of Length: a uniformly random time, whole numbers of frames
// too; the event always ends inside the observation.
double EventStartOf(const TDetEventLength& Length, std::size_t Frames, TPhiloxStream& Stream);

// One event added to one simulated observation, told from its running sums: only the windows
// sharing a frame with the event change.
class TEventTrial {
 public:
  // Places the event of Length in an observation of Frames frames, its start drawn from Start.
  void Place(const TDetEventLength& Length, std::size_t Frames, const TStreamId& Start);
  const TEventCover& Cover() const { return Covered; }

  // Whether the observation in Prefix with the event of depth Depth (σ) added is detected in a
  // window of Window frames: its statistic above Threshold with the best window (the first of
  // the smallest sum) overlapping the event.
  bool Detected(const double* Prefix, std::size_t Window, double Depth, double Threshold);
  // The statistic when the best window overlaps the event, -∞ when not: Detected is Score above
  // the threshold, for any threshold.
  double Score(const double* Prefix, std::size_t Window, double Depth);

 private:
  // The smallest sum over the windows sharing a frame with the event (Low … High), and the
  // observation's total, the event added.
  struct TOverlap {
    double Sum = 0;
    double Total = 0;
    std::size_t Low = 0;
    std::size_t High = 0;
  };
  TOverlap OverlapOf(const double* Prefix, std::size_t Window, double Depth);

  std::size_t Frames = 0;
  TEventCover Covered;
  std::vector<double> Cumulative;
};

}  // namespace nocturo
