#include "checks/detectability/noise_bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "checks/detectability/box_statistic.h"
#include "checks/detectability/detectability_trials.h"
#include "common/nocturo_error.h"

namespace nocturo {

namespace {

constexpr double kLowShare = 0.025;
constexpr double kHighShare = 0.975;
constexpr std::size_t kMinTrials = 400;
constexpr std::size_t kTrialShare = 25;
// A refit's threshold comes from its own trials' statistic at a rank of at least this: the
// small sample holds that quantile where it may not hold the α one (see RefitThresholds).
constexpr std::size_t kMinThresholdRank = 8;

// The distinct noise models of the interval (the run's own first) and, per refit, its model and
// its event depth in its own σ.
struct TRefits {
  std::vector<TArModel> Models;
  std::vector<std::size_t> ModelOf;  // per depth: its model; depth 0 is the run's own
  std::vector<double> Depths;        // δ / σ
};

double DepthOf(const TNoiseModel& Model, double MagDrop) {
  return Model.Mean * (1 - std::pow(10.0, -MagDrop / 2.5)) / Model.Sigma;
}

bool SameModel(const TArModel& A, const TArModel& B) {
  return A.Coefficients == B.Coefficients && A.InnovationRatio == B.InnovationRatio;
}

// Copy Copy of the baseline: the fitted trend plus the model's noise over the baseline's span,
// refitted on the baseline's frames; none when the fit refuses it.
std::optional<TNoiseModel> RefitCopy(const TBootstrapInputs& Inputs, const TArSimulator& Simulator,
                                     std::size_t Copy) {
  const TNoiseModel& Noise = *Inputs.Noise;
  const std::size_t First = Inputs.Baseline.front().First;
  const std::size_t Span = Inputs.Baseline.back().Last - First + 1;
  std::vector<double> Work(Simulator.BurnIn() + Span), Prefix(Span + 1);
  TNormalScratch Bits;
  const TArSimulator::TSeries Series{{Inputs.Seed, TDetPurpose::BootstrapBaseline,
                                      kDetEveryDuration, static_cast<std::uint32_t>(Copy)},
                                     Work.data(),
                                     Prefix.data()};
  Simulator.Generate({&Series, 1}, Span, Bits);
  std::vector<double> Values(Span);
  for (std::size_t J = 0; J < Span; ++J)
    Values[J] = Noise.Intercept + Noise.Slope * static_cast<double>(First + J) +
                Noise.Sigma * Work[Simulator.BurnIn() + J];
  std::vector<TDetRange> Layout;
  for (const TDetRange& Range : Inputs.Baseline)
    Layout.push_back({Range.First - First, Range.Last - First});
  try {
    return FitNoiseModel(Values, Layout, Inputs.ArOrder);
  } catch (const TNocturoError&) {
    return std::nullopt;
  }
}

TRefits Refit(const TBootstrapInputs& Inputs, TTrialPool& Pool) {
  const TArSimulator Simulator(Inputs.Noise->Ar);
  std::vector<std::optional<TNoiseModel>> Copies(kDetBootstrapRefits);
  Pool.Run(
      Copies.size(), 1,
      [&]() -> TTrialPool::TBatch {
        return [&](std::size_t First, std::size_t End) {
          for (std::size_t Copy = First; Copy < End; ++Copy)
            Copies[Copy] = RefitCopy(Inputs, Simulator, Copy);
        };
      },
      BootstrapRefitWork(Inputs) / static_cast<double>(kDetBootstrapRefits));
  TRefits Refits;
  Refits.Models.push_back(Inputs.Noise->Ar);
  Refits.ModelOf.push_back(0);
  Refits.Depths.push_back(DepthOf(*Inputs.Noise, Inputs.MagDrop));
  for (const std::optional<TNoiseModel>& Copy : Copies) {
    if (!Copy) continue;
    std::size_t Model = 0;
    while (Model < Refits.Models.size() && !SameModel(Refits.Models[Model], Copy->Ar)) ++Model;
    if (Model == Refits.Models.size()) Refits.Models.push_back(Copy->Ar);
    Refits.ModelOf.push_back(Model);
    Refits.Depths.push_back(DepthOf(*Copy, Inputs.MagDrop));
  }
  return Refits;
}

// Per trial and model, the noise-only statistic at the predicted window (Statistics) and, per
// depth, the statistic with the event added when its best window overlaps it (Scores): every
// model filters the same normal numbers and places the event at the same start.
struct TBootstrapTrials {
  std::vector<std::vector<double>> Statistics;  // [model][trial]
  std::vector<std::vector<double>> Scores;      // [depth][trial]
};

TBootstrapTrials RunTrials(const TBootstrapInputs& Inputs, const TRefits& Refits,
                           TTrialPool& Pool) {
  const std::size_t N = Inputs.Frames;
  const std::size_t D = Inputs.Length.Window;
  std::vector<TArSimulator> Simulators;
  std::size_t MaxBurnIn = 0;
  for (const TArModel& Model : Refits.Models) {
    Simulators.emplace_back(Model);
    MaxBurnIn = std::max(MaxBurnIn, Simulators.back().BurnIn());
  }
  const std::size_t Stride = MaxBurnIn + N;
  TBootstrapTrials Trials;
  Trials.Statistics.assign(Refits.Models.size(), std::vector<double>(Inputs.Trials));
  Trials.Scores.assign(Refits.Depths.size(), std::vector<double>(Inputs.Trials));
  const double PerTrial = static_cast<double>(Stride) * static_cast<double>(1 + Simulators.size());
  const auto Batch = static_cast<std::size_t>(std::clamp(2e6 / PerTrial, 1.0, 256.0));
  struct TBuffers {
    std::vector<double> Normals, Work, Prefix;
    TEventTrial Events[TArSimulator::kLanes];
    TNormalScratch Bits;
  };
  Pool.Run(
      Inputs.Trials,
      std::max(TArSimulator::kLanes, Batch / TArSimulator::kLanes * TArSimulator::kLanes),
      [&]() -> TTrialPool::TBatch {
        auto Buffers = std::make_shared<TBuffers>();
        Buffers->Normals.resize(TArSimulator::kLanes * Stride);
        Buffers->Work.resize(TArSimulator::kLanes * Stride);
        Buffers->Prefix.resize(TArSimulator::kLanes * (N + 1));
        return [&, Buffers](std::size_t First, std::size_t End) {
          TBuffers& B = *Buffers;
          for (std::size_t Group = First; Group < End; Group += TArSimulator::kLanes) {
            const std::size_t Lanes = std::min(TArSimulator::kLanes, End - Group);
            for (std::size_t L = 0; L < Lanes; ++L) {
              const auto Trial = static_cast<std::uint32_t>(Group + L);
              FillNormals({Inputs.Seed, TDetPurpose::BootstrapNoise, kDetEveryDuration, Trial},
                          B.Normals.data() + L * Stride, Stride, B.Bits);
              B.Events[L].Place(
                  Inputs.Length, N,
                  {Inputs.Seed, TDetPurpose::BootstrapStart, Inputs.Length.Key, Trial});
            }
            for (std::size_t M = 0; M < Simulators.size(); ++M) {
              // The series end on the same numbers whatever each model's burn-in.
              const std::size_t BurnIn = Simulators[M].BurnIn();
              TArSimulator::TSeries Series[TArSimulator::kLanes];
              for (std::size_t L = 0; L < Lanes; ++L)
                Series[L] = {{},
                             B.Work.data() + L * Stride,
                             B.Prefix.data() + L * (N + 1),
                             B.Normals.data() + L * Stride + (MaxBurnIn - BurnIn)};
              Simulators[M].Filter({Series, Lanes}, N);
              for (std::size_t L = 0; L < Lanes; ++L) {
                const double* Prefix = Series[L].Prefix;
                const std::size_t Trial = Group + L;
                Trials.Statistics[M][Trial] =
                    BoxDropOf(Prefix[N], MinWindowSum(Prefix, D, 0, N - D + 1), N, D);
                for (std::size_t J = 0; J < Refits.Depths.size(); ++J)
                  if (Refits.ModelOf[J] == M)
                    Trials.Scores[J][Trial] = B.Events[L].Score(Prefix, D, Refits.Depths[J]);
              }
            }
          }
        };
      },
      BootstrapTrialWork(Inputs, Simulators.size()) / static_cast<double>(Inputs.Trials));
  return Trials;
}

// Per model, its threshold: the run's τ moved as the model's own statistic at a common rank
// moves from the run's model's, on the same draws. At α the sample may hold too few trials
// beyond τ; the ratio at a rank of kMinThresholdRank is a steadier measure of how the tail
// scales with the model.
std::vector<double> RefitThresholds(const TBootstrapInputs& Inputs,
                                    std::vector<std::vector<double>>& Statistics) {
  const std::size_t Rank = std::min(
      Inputs.Trials, std::max(kMinThresholdRank,
                              static_cast<std::size_t>(std::floor(
                                  Inputs.FalseAlarm * static_cast<double>(Inputs.Trials) + 1e-9)) +
                                  1));
  std::vector<double> Quantiles;
  for (std::vector<double>& Values : Statistics) {
    std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Rank - 1),
                     Values.end(), std::greater<>());
    Quantiles.push_back(Values[Rank - 1]);
  }
  std::vector<double> Thresholds;
  for (const double Quantile : Quantiles)
    Thresholds.push_back(Quantiles[0] > 0 ? Inputs.Threshold * Quantile / Quantiles[0]
                                          : Inputs.Threshold + Quantile - Quantiles[0]);
  return Thresholds;
}

// The Share quantile of sorted Values, interpolated between order statistics.
double QuantileOf(const std::vector<double>& Values, double Share) {
  const double Position = Share * static_cast<double>(Values.size() - 1);
  const auto Below = static_cast<std::size_t>(std::floor(Position));
  const std::size_t Above = std::min(Below + 1, Values.size() - 1);
  return Values[Below] + (Position - static_cast<double>(Below)) * (Values[Above] - Values[Below]);
}

}  // namespace

std::size_t BootstrapTrials(std::size_t Trials) {
  return std::min(Trials, std::max(kMinTrials, Trials / kTrialShare));
}

double BootstrapRefitWork(const TBootstrapInputs& Inputs) {
  const double Span =
      static_cast<double>(Inputs.Baseline.back().Last - Inputs.Baseline.front().First + 1);
  // A copy drawn and fitted: about two series' worth of its span.
  return static_cast<double>(kDetBootstrapRefits) * 2 * kDetSeriesWork * Span /
         static_cast<double>(Inputs.Frames);
}

double BootstrapTrialWork(const TBootstrapInputs& Inputs, std::size_t Models) {
  // One series drawn, then per model a filter, a window scan and the events' scans.
  return static_cast<double>(Inputs.Trials) * (kDetSeriesWork + 7 * static_cast<double>(Models));
}

TNoiseInterval NoiseInterval(const TBootstrapInputs& Inputs, TTrialPool& Pool) {
  TNoiseInterval Interval{Inputs.Probability, Inputs.Probability, 0};
  const TRefits Refits = Refit(Inputs, Pool);
  // The work was planned for a model per refit; refits of the same model share their trials.
  Pool.SetWork(Pool.WorkDone() + BootstrapTrialWork(Inputs, Refits.Models.size()));
  Interval.Refits = Refits.Depths.size() - 1;
  if (Interval.Refits == 0) return Interval;
  TBootstrapTrials Trials = RunTrials(Inputs, Refits, Pool);
  const std::vector<double> Thresholds = RefitThresholds(Inputs, Trials.Statistics);
  std::vector<double> Probabilities;
  for (std::size_t J = 0; J < Refits.Depths.size(); ++J) {
    const double Threshold = Thresholds[Refits.ModelOf[J]];
    const auto Hits = std::count_if(Trials.Scores[J].begin(), Trials.Scores[J].end(),
                                    [Threshold](double Score) { return Score > Threshold; });
    Probabilities.push_back(static_cast<double>(Hits) / static_cast<double>(Inputs.Trials));
  }
  // Each refit's P against the run's own model on the same trials, added to the run's P: the
  // small sample's shared Monte Carlo error cancels.
  std::vector<double> Shifted;
  for (std::size_t J = 1; J < Probabilities.size(); ++J)
    Shifted.push_back(
        std::clamp(Inputs.Probability + Probabilities[J] - Probabilities[0], 0.0, 1.0));
  std::sort(Shifted.begin(), Shifted.end());
  Interval.Low = QuantileOf(Shifted, kLowShare);
  Interval.High = QuantileOf(Shifted, kHighShare);
  return Interval;
}

}  // namespace nocturo
