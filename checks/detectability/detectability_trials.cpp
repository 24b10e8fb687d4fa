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

// Whether the observation in Prefix, with the event of Length and depth Plan.Depth added at a
// random start, is detected: its statistic above Threshold with the best window (the first of
// the smallest sum) overlapping the event.
class TEventTrial {
 public:
  bool Detected(const TDetPlan& Plan, const double* Prefix, std::size_t Duration, std::size_t Trial,
                double Threshold) {
    const TDetEventLength& Length = Plan.Lengths[Duration];
    const std::size_t N = Plan.Frames;
    const std::size_t D = Length.Window;
    const std::size_t Positions = N - D + 1;
    TPhiloxStream Stream({Plan.Seed, TDetPurpose::EventStart, static_cast<std::uint32_t>(Duration),
                          static_cast<std::uint32_t>(Trial)});
    CoverOf(EventStartOf(Length, N, Stream), Length.Frames, N, Cover);
    const std::size_t First = Cover.FirstFrame;
    const std::size_t Count = Cover.Shares.size();
    // Cumulative[i]: the depth summed over the event's first i frames.
    Cumulative.resize(Count + 1);
    Cumulative[0] = 0;
    for (std::size_t I = 0; I < Count; ++I)
      Cumulative[I + 1] = Cumulative[I] + Plan.Depth * Cover.Shares[I];
    const auto DepthBefore = [&](std::size_t Frame) {
      return Frame <= First ? 0.0 : Cumulative[std::min(Frame - First, Count)];
    };
    // The windows sharing a frame with the event: only their sums change.
    const std::size_t Low = First + 1 > D ? First + 1 - D : 0;
    const std::size_t High = std::min(Positions - 1, First + Count - 1);
    double Overlap = std::numeric_limits<double>::infinity();
    for (std::size_t K = Low; K <= High; ++K)
      Overlap =
          std::min(Overlap, (Prefix[K + D] - Prefix[K]) - (DepthBefore(K + D) - DepthBefore(K)));
    // Below the threshold, where the best window lies does not matter. Above it, the best window
    // overlaps the event unless a window before it reaches Overlap (the earlier wins a tie) or a
    // window after it goes below; the first such window ends the search.
    const double Total = Prefix[N] - Cumulative[Count];
    if (!(BoxDropOf(Total, Overlap, N, D) > Threshold)) return false;
    return !AnyWindowSumBelow(Prefix, D, 0, Low, Overlap, true) &&
           !AnyWindowSumBelow(Prefix, D, High + 1, Positions, Overlap, false);
  }

 private:
  TEventCover Cover;
  std::vector<double> Cumulative;
};

}  // namespace

std::size_t TDetPlan::Batch() const {
  const double PerTrial =
      static_cast<double>(Simulator->BurnIn() + Frames) * static_cast<double>(1 + Lengths.size());
  // Whole groups of series drawn together.
  const auto Trials = static_cast<std::size_t>(std::clamp(2e6 / PerTrial, 1.0, 256.0));
  return std::max(TArSimulator::kLanes, Trials / TArSimulator::kLanes * TArSimulator::kLanes);
}

double EventStartOf(const TDetEventLength& Length, std::size_t Frames, TPhiloxStream& Stream) {
  if (Length.WholeFrames) {
    const std::size_t Positions = Frames - Length.Window + 1;
    const auto Start =
        static_cast<std::size_t>(Stream.UniformFromZero() * static_cast<double>(Positions));
    return static_cast<double>(std::min(Start, Positions - 1));
  }
  return Stream.UniformFromZero() * (static_cast<double>(Frames) - Length.Frames);
}

TNoiseTails NoiseStatistics(const TDetPlan& Plan, std::size_t Keep, std::size_t SampleWindow,
                            TTrialPool& Pool) {
  const std::size_t Windows = Plan.Windows.size();
  TNoiseTails Tails;
  Tails.Largest.resize(Windows);
  Tails.Sample.resize(std::min(Plan.Trials, kDetHistogramTrials));
  std::mutex Mutex;
  // Keeps the Keep largest of Values in Largest; trims only once half as many again are held, so
  // the cost stays proportional to the values added and the memory to 1.5 Keep per window.
  const auto Merge = [Keep](std::vector<double>& Largest, const std::vector<double>& Values) {
    Largest.insert(Largest.end(), Values.begin(), Values.end());
    if (Largest.size() < Keep + Keep / 2 + 1024) return;
    std::nth_element(Largest.begin(), Largest.begin() + static_cast<std::ptrdiff_t>(Keep - 1),
                     Largest.end(), std::greater<>());
    Largest.resize(Keep);
  };
  const std::size_t N = Plan.Frames;
  Pool.Run(Plan.Trials, Plan.Batch(), [&]() -> TTrialPool::TBatch {
    auto Observations = std::make_shared<TObservations>(Plan);
    auto Local = std::make_shared<std::vector<std::vector<double>>>(Windows);
    return [&, Observations, Local](std::size_t First, std::size_t End) {
      for (std::vector<double>& Values : *Local) Values.clear();
      const auto Measure = [&](std::size_t Trial, const double* Prefix) {
        for (std::size_t W = 0; W < Windows; ++W) {
          const std::size_t D = Plan.Windows[W];
          const double Value = BoxDropOf(Prefix[N], MinWindowSum(Prefix, D, 0, N - D + 1), N, D);
          (*Local)[W].push_back(Value);
          if (W == SampleWindow && Trial < Tails.Sample.size()) Tails.Sample[Trial] = Value;
        }
      };
      ForEachObservation(*Observations, TDetPurpose::ThresholdNoise, First, End, Measure);
      const std::lock_guard Lock(Mutex);
      for (std::size_t W = 0; W < Windows; ++W) Merge(Tails.Largest[W], (*Local)[W]);
    };
  });
  for (std::vector<double>& Largest : Tails.Largest) {
    const std::size_t Kept = std::min(Keep, Largest.size());
    std::nth_element(Largest.begin(), Largest.begin() + static_cast<std::ptrdiff_t>(Kept - 1),
                     Largest.end(), std::greater<>());
    Largest.resize(Kept);
  }
  return Tails;
}

std::vector<std::size_t> EventHits(const TDetPlan& Plan, const std::vector<double>& Thresholds,
                                   TTrialPool& Pool) {
  const std::size_t Durations = Plan.Lengths.size();
  // Counts add up in any order: the totals do not depend on how the trials were shared out.
  std::vector<std::atomic<std::size_t>> Hits(Durations);
  const std::size_t N = Plan.Frames;
  Pool.Run(Plan.Trials, Plan.Batch(), [&]() -> TTrialPool::TBatch {
    auto Observations = std::make_shared<TObservations>(Plan);
    auto Event = std::make_shared<TEventTrial>();
    return [&, Observations, Event](std::size_t First, std::size_t End) {
      std::vector<std::size_t> Local(Durations, 0);
      const auto Count = [&](std::size_t Trial, const double* Prefix) {
        for (std::size_t J = 0; J < Durations; ++J) {
          const std::size_t D = Plan.Lengths[J].Window;
          const double Threshold = Thresholds[Plan.WindowIndex[J]];
          if (Plan.Depth > 0) {
            Local[J] += Event->Detected(Plan, Prefix, J, Trial, Threshold);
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
  });
  return std::vector<std::size_t>(Hits.begin(), Hits.end());
}

}  // namespace nocturo
