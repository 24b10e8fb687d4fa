// The acquisition-delay check on 65,535-line three-LED exports, against the yardstick of one
// read-and-split of the same file: (a) a clean recording, in at most four times the yardstick;
// (b) LEDs never lit, noise only, and (c) a recording made so that every threshold tried fails
// only at the last inner pulse, each in at most twice the time of (a).
//
// (c): each pulse is three bright rows (far above every threshold) between two rows of distinct
// middling values, and the pulse before the last is one bright row alone. The middling values
// fill the ranks the thresholds are taken from, so the c + 6 thresholds are all different; at
// each of them every pulse is at least three rows long but the lone one, near the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"
#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/header_scan.h"
#include "common/state.h"

namespace nocturo::bench {

namespace {

constexpr int kLeds = 3;

// A three-object export whose LED k has the value Values(k, row) (Signal minus Background).
std::string LedFile(const std::function<double(int, int)>& Values) {
  return LedFileText(kBenchRows, Values);
}

std::string CleanFile() {
  return CleanLedFileText(kBenchRows);
}

// Uniform noise from -1000 to 1000: runs above any threshold are short and random.
std::string NoiseFile() {
  std::mt19937 Random(3);
  std::uniform_int_distribution<int> Noise(-1000, 1000);
  return LedFile([&](int, int) { return static_cast<double>(Noise(Random)); });
}

std::string AdversarialFile() {
  constexpr int kBright = 100000;
  constexpr int kSecondsLeftDark = 2;  // at each end, so that the bright rows stay few enough
  const int Pulses = kBenchRows / 25 - 2 * kSecondsLeftDark;
  std::vector<std::vector<double>> Values(kLeds, std::vector<double>(kBenchRows, 0));
  std::mt19937 Random(7);
  for (auto& Led : Values) {
    std::vector<double> Middling(2 * static_cast<std::size_t>(Pulses));
    for (std::size_t I = 0; I < Middling.size(); ++I) Middling[I] = 1000 + 2 * static_cast<int>(I);
    std::shuffle(Middling.begin(), Middling.end(), Random);
    for (int Pulse = 0; Pulse < Pulses; ++Pulse) {
      const auto Start = static_cast<std::size_t>((kSecondsLeftDark + Pulse) * 25);
      if (Pulse == Pulses - 2) {
        Led[Start + 2] = kBright;
        continue;
      }
      Led[Start] = Middling[2 * static_cast<std::size_t>(Pulse)];
      Led[Start + 1] = Led[Start + 2] = Led[Start + 3] = kBright;
      Led[Start + 4] = Middling[2 * static_cast<std::size_t>(Pulse) + 1];
    }
  }
  return LedFile([&Values](int Led, int Row) {
    return Values[static_cast<std::size_t>(Led)][static_cast<std::size_t>(Row)];
  });
}

const TBenchFile& Clean() {
  static const TBenchFile Instance("aqd-clean.csv", CleanFile());
  return Instance;
}
const TBenchFile& Noise() {
  static const TBenchFile Instance("aqd-noise.csv", NoiseFile());
  return Instance;
}
const TBenchFile& Adversarial() {
  static const TBenchFile Instance("aqd-adversarial.csv", AdversarialFile());
  return Instance;
}

std::size_t CountOf(const std::string& Text, std::string_view Part) {
  std::size_t Count = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    ++Count;
  return Count;
}

void RunCheck(benchmark::State& BenchState, const TBenchFile& File, std::size_t FailedLeds) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.CsvFileName = File.Path();
  if (!CheckTangraHeader(State)) {
    BenchState.SkipWithError("generated file not recognised");
    return;
  }
  State.NbLED = kLeds;
  TQuietPlatform Platform;
  TAqdModule Module;
  for (auto _ : BenchState) {
    if (ComputeAcquisitionDelay(State, Platform, Module) != TCheckOutcome::Completed) {
      BenchState.SkipWithError("results not written");
      return;
    }
    benchmark::DoNotOptimize(Module.AqdReport.data());
  }
  // The recording must be what its name says.
  if (CountOf(Module.AqdReport, "ERROR") != FailedLeds)
    BenchState.SkipWithError("the recording does not fail as it was made to");
  std::remove(State.ResultsFileName.c_str());
}

void BM_AqdReadAndSplitClean(benchmark::State& State) {
  const std::string Path = Clean().Path();
  for (auto _ : State) benchmark::DoNotOptimize(ReadAndSplit(Path));
}
BENCHMARK(BM_AqdReadAndSplitClean)->Unit(benchmark::kMillisecond);

void BM_AcquisitionDelayClean(benchmark::State& State) {
  RunCheck(State, Clean(), 0);
}
BENCHMARK(BM_AcquisitionDelayClean)->Unit(benchmark::kMillisecond);

void BM_AcquisitionDelayNoise(benchmark::State& State) {
  RunCheck(State, Noise(), kLeds);
}
BENCHMARK(BM_AcquisitionDelayNoise)->Unit(benchmark::kMillisecond);

void BM_AcquisitionDelayAdversarial(benchmark::State& State) {
  RunCheck(State, Adversarial(), kLeds);
}
BENCHMARK(BM_AcquisitionDelayAdversarial)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
