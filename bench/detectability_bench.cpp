// The detectability run on 3,000 frames of correlated noise: 16 durations, 50,000 trials, the
// thresholds, the probabilities, the light curve's own dip and the noise interval. It should take
// under 2 s on two cores (wall time: the run keeps every core busy). The parts are measured apart,
// for whoever makes it faster: drawing one noise series, the best-window scans of 16 windows over
// it, and the noise interval (64 refits, 2,000 trials each on the same draws).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <random>
#include <vector>

#include "checks/detectability/box_statistic.h"
#include "checks/detectability/detectability.h"
#include "checks/detectability/noise_bootstrap.h"
#include "checks/detectability/noise_model.h"

namespace nocturo::bench {

namespace {

constexpr std::size_t kFrames = 3000;
constexpr double kFrameSeconds = 0.04;

// AR(1) noise of ρ1 = 0.5 and σ = 20 ADU on a 1,000 ADU star.
std::vector<double> LightCurve() {
  std::mt19937_64 Engine(31);
  std::normal_distribution<double> Normal(0, 1);
  std::vector<double> Values(kFrames);
  double X = 20 * Normal(Engine);
  for (double& Value : Values) {
    Value = 1000 + X;
    X = 0.5 * X + 20 * std::sqrt(0.75) * Normal(Engine);
  }
  return Values;
}

TDetOptions SixteenDurations() {
  TDetOptions Options;
  Options.MagDrop = 0.05;
  Options.PredictedSeconds = 12 * kFrameSeconds;
  for (const double Frames : {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40})
    Options.DurationSeconds.push_back(Frames * kFrameSeconds);
  Options.Trials = kDetDefaultTrials;
  return Options;
}

void BM_DetectabilityRun(benchmark::State& State) {
  const std::vector<double> Values = LightCurve();
  TDetOptions Options = SixteenDurations();
  Options.Threads = static_cast<unsigned>(State.range(0));
  for (auto _ : State) {
    const TDetOutcome Outcome = RunDetectability(Values, kFrameSeconds, Options);
    if (Outcome.Durations.size() != 16) State.SkipWithError("not the 16 durations asked");
    benchmark::DoNotOptimize(Outcome.PredictedProbability);
  }
}
// 0: one thread per core, the case the target is for; 1: the work itself.
BENCHMARK(BM_DetectabilityRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectabilityNoiseSeries(benchmark::State& State) {
  const TArSimulator Simulator(FitNoiseModel(LightCurve()).Ar);
  std::vector<double> Work(TArSimulator::kLanes * (Simulator.BurnIn() + kFrames));
  std::vector<double> Prefix(TArSimulator::kLanes * (kFrames + 1));
  TNormalScratch Scratch;
  std::uint32_t Trial = 0;
  for (auto _ : State) {
    TArSimulator::TSeries Series[TArSimulator::kLanes];
    for (std::size_t L = 0; L < TArSimulator::kLanes; ++L)
      Series[L] = {{kDetDefaultSeed, TDetPurpose::ThresholdNoise, kDetEveryDuration, Trial++},
                   Work.data() + L * (Simulator.BurnIn() + kFrames),
                   Prefix.data() + L * (kFrames + 1)};
    Simulator.Generate(Series, kFrames, Scratch);
    benchmark::DoNotOptimize(Prefix.data());
  }
  State.SetItemsProcessed(State.iterations() * TArSimulator::kLanes * kFrames);
}
BENCHMARK(BM_DetectabilityNoiseSeries);

void BM_DetectabilityWindowScans(benchmark::State& State) {
  const std::vector<double> Noise = SimulateArNoise(TArModel{{0.5}, 0.75}, 1, kFrames, 5);
  std::vector<double> Prefix;
  RunningSums(Noise, Prefix);
  for (auto _ : State)
    for (std::size_t Window = 1; Window <= 16; ++Window)
      benchmark::DoNotOptimize(FirstMinWindowSum(Prefix.data(), Window, 0, kFrames - Window + 1));
  State.SetItemsProcessed(State.iterations() * 16 * kFrames);
}
BENCHMARK(BM_DetectabilityWindowScans);

void BM_DetectabilityNoiseInterval(benchmark::State& State) {
  const std::vector<double> Values = LightCurve();
  const TNoiseModel Noise = FitNoiseModel(Values);
  const std::vector<TDetRange> Baseline = {{0, kFrames - 1}};
  TBootstrapInputs Inputs;
  Inputs.Frames = kFrames;
  Inputs.Baseline = Baseline;
  Inputs.Noise = &Noise;
  Inputs.MagDrop = 0.05;
  Inputs.Length = EventLengthOf(12 * kFrameSeconds, kFrameSeconds, kFrames);
  Inputs.Threshold = 1.2;
  Inputs.Probability = 0.5;
  Inputs.FalseAlarm = kDetDefaultFalseAlarm;
  Inputs.Seed = kDetDefaultSeed;
  Inputs.Trials = BootstrapTrials(kDetDefaultTrials);
  for (auto _ : State) {
    TTrialPool Pool(static_cast<unsigned>(State.range(0)), 1, {}, {});
    benchmark::DoNotOptimize(NoiseInterval(Inputs, Pool).Low);
  }
}
BENCHMARK(BM_DetectabilityNoiseInterval)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory a run holds grows with its trials only by the shares of them it keeps: the
// false-alarm share, whose largest statistics set the threshold, a tenth with their trials'
// numbers for the adjusted p-value, and the noise interval's trials (a 25th of them, 16 bytes
// for each of its 65 models: 8 MB at 200,000 trials); and with its frames by one series per
// worker only. The peak resident size is reported as a counter for 20,000 and 200,000 trials on
// one window.
void BM_DetectabilityMemory(benchmark::State& State) {
  const std::vector<double> Values = LightCurve();
  TDetOptions Options;
  Options.MagDrop = 0.05;
  Options.PredictedSeconds = 4 * kFrameSeconds;
  Options.DurationSeconds = {4 * kFrameSeconds};
  Options.Trials = static_cast<std::size_t>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(RunDetectability(Values, kFrameSeconds, Options));
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  State.counters["peak_rss_MiB"] = static_cast<double>(Usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_DetectabilityMemory)
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

}  // namespace nocturo::bench
