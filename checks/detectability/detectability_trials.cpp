#include "checks/detectability/detectability_trials.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "checks/detectability/box_statistic.h"

namespace nocturo {

namespace {

// Buffers of one worker for up to TArSimulator::kLanes observations drawn together.
class TObservations {
 public:
  explicit TObservations(const TDetPlan& Plan)
      : Plan(Plan),
        WorkStride(Plan.Simulator->BurnIn() + Plan.Frames),
        Work(TArSimulator::kLanes * WorkStride),
        Prefix(TArSimulator::kLanes * (Plan.Frames + 1)) {}

  // Draws the noise of the trials First … First + Lanes - 1.
  void Draw(TDetPurpose Purpose, std::size_t First, std::size_t Lanes) {
    TArSimulator::TSeries Series[TArSimulator::kLanes];
    for (std::size_t L = 0; L < Lanes; ++L)
      Series[L] = {{Plan.Seed, Purpose, kDetEveryDuration, static_cast<std::uint32_t>(First + L)},
                   Work.data() + L * WorkStride,
                   Prefix.data() + L * (Plan.Frames + 1)};
    Plan.Simulator->Generate({Series, Lanes}, Plan.Frames, Bits);
  }

  // The running sums of lane L.
  const double* PrefixOf(std::size_t L) const { return Prefix.data() + L * (Plan.Frames + 1); }

 private:
  const TDetPlan& Plan;
  std::size_t WorkStride;
  std::vector<double> Work;
  std::vector<double> Prefix;
  TNormalScratch Bits;
};

// Runs Each(trial, running sums) on the trials First … End - 1, drawn kLanes at a time.
template <typename TEach>
void ForEachObservation(TObservations& Observations, TDetPurpose Purpose, std::size_t First,
                        std::size_t End, TEach&& Each) {
  for (std::size_t Group = First; Group < End; Group += TArSimulator::kLanes) {
    const std::size_t Lanes = std::min(TArSimulator::kLanes, End - Group);
    Observations.Draw(Purpose, Group, Lanes);
    for (std::size_t L = 0; L < Lanes; ++L) Each(Group + L, Observations.PrefixOf(L));
  }
}

}  // namespace

std::size_t TDetPlan::Batch() const {
  const double PerTrial =
      static_cast<double>(Simulator->BurnIn() + Frames) * static_cast<double>(1 + Lengths.size());
  // Whole groups of series drawn together.
  const auto Trials = static_cast<std::size_t>(std::clamp(2e6 / PerTrial, 1.0, 256.0));
  return std::max(TArSimulator::kLanes, Trials / TArSimulator::kLanes * TArSimulator::kLanes);
}

double TDetPlan::NoiseTrialWork() const {
  return kDetSeriesWork + static_cast<double>(Windows.size());
}

double TDetPlan::EventTrialWork() const {
  // An event's scans stop early when it is missed, and look at the windows it touches first.
  return kDetSeriesWork + 1.5 * static_cast<double>(Lengths.size());
}

double EventStartOf(const TDetEventLength& Length, std::size_t Frames, TPhiloxStream& Stream) {
  return Stream.UniformFromZero() * (static_cast<double>(Frames) - Length.Frames);
}

void TEventTrial::Place(const TDetEventLength& Length, std::size_t FrameCount,
                        const TStreamId& Start) {
  Frames = FrameCount;
  TPhiloxStream Stream(Start);
  CoverOf(EventStartOf(Length, Frames, Stream), Length.Frames, Frames, Covered);
}

TEventTrial::TOverlap TEventTrial::OverlapOf(const double* Prefix, std::size_t D, double Depth) {
  const std::size_t First = Covered.FirstFrame;
  const std::size_t Count = Covered.Shares.size();
  // Cumulative[i]: the depth summed over the event's first i frames.
  Cumulative.resize(Count + 1);
  Cumulative[0] = 0;
  for (std::size_t I = 0; I < Count; ++I)
    Cumulative[I + 1] = Cumulative[I] + Depth * Covered.Shares[I];
  const auto DepthBefore = [&](std::size_t Frame) {
    return Frame <= First ? 0.0 : Cumulative[std::min(Frame - First, Count)];
  };
  TOverlap Overlap;
  Overlap.Low = First + 1 > D ? First + 1 - D : 0;
  Overlap.High = std::min(Frames - D, First + Count - 1);
  Overlap.Sum = std::numeric_limits<double>::infinity();
  for (std::size_t K = Overlap.Low; K <= Overlap.High; ++K)
    Overlap.Sum =
        std::min(Overlap.Sum, (Prefix[K + D] - Prefix[K]) - (DepthBefore(K + D) - DepthBefore(K)));
  Overlap.Total = Prefix[Frames] - Cumulative[Count];
  return Overlap;
}

bool TEventTrial::Detected(const double* Prefix, std::size_t D, double Depth, double Threshold) {
  const TOverlap Overlap = OverlapOf(Prefix, D, Depth);
  // Below the threshold, where the best window lies does not matter. Above it, the best window
  // overlaps the event unless a window before it reaches the overlap's sum (the earlier wins a
  // tie) or a window after it goes below; the first such window ends the search.
  if (!(BoxDropOf(Overlap.Total, Overlap.Sum, Frames, D) > Threshold)) return false;
  return !AnyWindowSumBelow(Prefix, D, 0, Overlap.Low, Overlap.Sum, true) &&
         !AnyWindowSumBelow(Prefix, D, Overlap.High + 1, Frames - D + 1, Overlap.Sum, false);
}

double TEventTrial::Score(const double* Prefix, std::size_t D, double Depth) {
  const TOverlap Overlap = OverlapOf(Prefix, D, Depth);
  const bool Overlaps = MinWindowSum(Prefix, D, 0, Overlap.Low) > Overlap.Sum &&
                        MinWindowSum(Prefix, D, Overlap.High + 1, Frames - D + 1) >= Overlap.Sum;
  return Overlaps ? BoxDropOf(Overlap.Total, Overlap.Sum, Frames, D)
                  : -std::numeric_limits<double>::infinity();
}

namespace {

// Adds Values to Largest, a store of the Keep values first in the order Before; trims only once
// a quarter as many again are held (or when Final), so the cost stays proportional to the values
// added and the memory to 1.25 Keep.
// The most values a store of Keep holds between trims, before a batch is added.
std::size_t HeldBeforeTrim(std::size_t Keep) { return Keep + Keep / 4 + 1024; }

template <typename TValue, typename TBefore>
void KeepFirst(std::vector<TValue>& Largest, const std::vector<TValue>& Values, std::size_t Keep,
               TBefore Before, bool Final) {
  Largest.insert(Largest.end(), Values.begin(), Values.end());
  if (Largest.size() <= Keep || (!Final && Largest.size() < HeldBeforeTrim(Keep))) return;
  std::nth_element(Largest.begin(), Largest.begin() + static_cast<std::ptrdiff_t>(Keep - 1),
                   Largest.end(), Before);
  Largest.resize(Keep);
}

// Larger first; among equal values the earlier trial: a total order, so the kept set does not
// depend on the order the trials came in.
bool RankedBefore(const TRankedStatistic& A, const TRankedStatistic& B) {
  return A.Value != B.Value ? A.Value > B.Value : A.Trial < B.Trial;
}

}  // namespace

TNoiseTails NoiseStatistics(const TDetPlan& Plan, const TNoiseRequest& Request, TTrialPool& Pool) {
  const std::size_t Windows = Plan.Windows.size();
  TNoiseTails Tails;
  Tails.Largest.resize(Windows);
  Tails.Ranked.resize(Windows);
  // Room for the most they hold, so that no store grows to twice that.
  for (std::size_t W = 0; W < Windows; ++W) {
    Tails.Largest[W].reserve(HeldBeforeTrim(Request.Keep) + Plan.Batch());
    Tails.Ranked[W].reserve(HeldBeforeTrim(Request.RankedKeep) + Plan.Batch());
  }
  Tails.Sample.resize(std::min(Plan.Trials, kDetHistogramTrials));
  std::vector<std::atomic<std::size_t>> AtOrAbove(Windows);
  std::mutex Mutex;
  const std::size_t N = Plan.Frames;
  struct TLocal {
    std::vector<std::vector<double>> Values;
    std::vector<std::vector<TRankedStatistic>> Ranked;
    std::vector<std::size_t> AtOrAbove;
  };
  Pool.Run(
      Plan.Trials, Plan.Batch(),
      [&]() -> TTrialPool::TBatch {
        auto Observations = std::make_shared<TObservations>(Plan);
        auto Local = std::make_shared<TLocal>();
        Local->Values.resize(Windows);
        Local->Ranked.resize(Windows);
        return [&, Observations, Local](std::size_t First, std::size_t End) {
          for (std::size_t W = 0; W < Windows; ++W) {
            Local->Values[W].clear();
            Local->Ranked[W].clear();
          }
          Local->AtOrAbove.assign(Windows, 0);
          const auto Measure = [&](std::size_t Trial, const double* Prefix) {
            for (std::size_t W = 0; W < Windows; ++W) {
              const std::size_t D = Plan.Windows[W];
              const double Value =
                  BoxDropOf(Prefix[N], MinWindowSum(Prefix, D, 0, N - D + 1), N, D);
              Local->Values[W].push_back(Value);
              Local->Ranked[W].push_back({Value, static_cast<std::uint32_t>(Trial)});
              Local->AtOrAbove[W] += Value >= Request.Observed[W];
              if (W == Request.SampleWindow && Trial < Tails.Sample.size())
                Tails.Sample[Trial] = Value;
            }
          };
          ForEachObservation(*Observations, TDetPurpose::ThresholdNoise, First, End, Measure);
          for (std::size_t W = 0; W < Windows; ++W)
            AtOrAbove[W].fetch_add(Local->AtOrAbove[W], std::memory_order_relaxed);
          const std::lock_guard Lock(Mutex);
          for (std::size_t W = 0; W < Windows; ++W) {
            KeepFirst(Tails.Largest[W], Local->Values[W], Request.Keep, std::greater<>(), false);
            KeepFirst(Tails.Ranked[W], Local->Ranked[W], Request.RankedKeep, RankedBefore, false);
          }
        };
      },
      Plan.NoiseTrialWork());
  for (std::size_t W = 0; W < Windows; ++W) {
    KeepFirst(Tails.Largest[W], {}, Request.Keep, std::greater<>(), true);
    KeepFirst(Tails.Ranked[W], {}, Request.RankedKeep, RankedBefore, true);
    std::sort(Tails.Ranked[W].begin(), Tails.Ranked[W].end(), RankedBefore);
    Tails.AtOrAbove.push_back(AtOrAbove[W].load());
  }
  return Tails;
}

std::vector<std::size_t> EventHits(const TDetPlan& Plan, const std::vector<double>& Thresholds,
                                   TTrialPool& Pool) {
  const std::size_t Durations = Plan.Lengths.size();
  // Counts add up in any order: the totals do not depend on how the trials were shared out.
  std::vector<std::atomic<std::size_t>> Hits(Durations);
  const std::size_t N = Plan.Frames;
  Pool.Run(
      Plan.Trials, Plan.Batch(),
      [&]() -> TTrialPool::TBatch {
        auto Observations = std::make_shared<TObservations>(Plan);
        auto Event = std::make_shared<TEventTrial>();
        return [&, Observations, Event](std::size_t First, std::size_t End) {
          std::vector<std::size_t> Local(Durations, 0);
          const auto Count = [&](std::size_t Trial, const double* Prefix) {
            for (std::size_t J = 0; J < Durations; ++J) {
              const TDetEventLength& Length = Plan.Lengths[J];
              const std::size_t D = Length.Window;
              const double Threshold = Thresholds[Plan.WindowIndex[J]];
              if (Plan.Depth > 0) {
                Event->Place(Length, N,
                             {Plan.Seed, TDetPurpose::EventStart, Length.Key,
                              static_cast<std::uint32_t>(Trial)});
                Local[J] += Event->Detected(Prefix, D, Plan.Depth, Threshold);
              } else {
                const double Noise = MinWindowSum(Prefix, D, 0, N - D + 1);
                Local[J] += BoxDropOf(Prefix[N], Noise, N, D) > Threshold;
              }
            }
          };
          ForEachObservation(*Observations, TDetPurpose::EventNoise, First, End, Count);
          for (std::size_t J = 0; J < Durations; ++J)
            Hits[J].fetch_add(Local[J], std::memory_order_relaxed);
        };
      },
      Plan.EventTrialWork());
  return std::vector<std::size_t>(Hits.begin(), Hits.end());
}

}  // namespace nocturo
