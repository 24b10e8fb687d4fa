// The timestamp check against the yardstick of one read-and-split of the same file: on a
// 65,535-line four-object export it must take at most twice as long, and a 1,000,000-row export
// no more than about 15 times the 65,535-line one.
//
// Warm runs let the allocator keep its memory from one run to the next; cold runs hand it back
// first, so that every run touches fresh pages as the single run of a program does. Where first
// touches are dear (virtual machines), compare like with like: glibc keeps blocks below its
// dynamic threshold (at most 32 MiB) but maps the larger ones of a 1,000,000-row file afresh each
// time, so a warm 1,000,000-row run is cold all the same. To hold every run warm, run with
// GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4000000000.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"
#include "checks/timestamps/timestamps.h"
#include "common/header_scan.h"
#include "common/state.h"

namespace nocturo::bench {

namespace {

const TBenchFile& File65535() {
  static const TBenchFile Instance("timestamps-65535.csv", TimestampFileText(kBenchRows));
  return Instance;
}

const TBenchFile& File1M() {
  static const TBenchFile Instance("timestamps-1000000.csv", TimestampFileText(1000000));
  return Instance;
}

// Cold: the memory of each run goes back to the system before the next one, so that every run
// finds fresh pages as the one run of a program does. Warm: the allocator keeps it.
void RunCheck(benchmark::State& BenchState, const TBenchFile& File, bool Cold) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.CsvFileName = File.Path();
  if (!CheckTangraHeader(State)) {
    BenchState.SkipWithError("generated file not recognised");
    return;
  }
  State.ExposureMs = 40;
  TQuietPlatform Platform;
  for (auto _ : BenchState) {
    if (CheckTimestamps(State, Platform) != TCheckOutcome::Completed) {
      BenchState.SkipWithError("results not written");
      return;
    }
    benchmark::DoNotOptimize(State.CtsReport.data());
    if (Cold) {
      BenchState.PauseTiming();
      ::malloc_trim(0);
      BenchState.ResumeTiming();
    }
  }
  std::remove(State.ResultsFileName.c_str());
}

void ReadAndSplitFile(benchmark::State& State, const TBenchFile& File, bool Cold) {
  const std::string Path = File.Path();
  for (auto _ : State) {
    benchmark::DoNotOptimize(ReadAndSplit(Path));
    if (Cold) {
      State.PauseTiming();
      ::malloc_trim(0);
      State.ResumeTiming();
    }
  }
}

void BM_TimestampsReadAndSplit65535(benchmark::State& State) {
  ReadAndSplitFile(State, File65535(), false);
}
BENCHMARK(BM_TimestampsReadAndSplit65535)->Unit(benchmark::kMillisecond);

void BM_TimestampsReadAndSplit65535Cold(benchmark::State& State) {
  ReadAndSplitFile(State, File65535(), true);
}
BENCHMARK(BM_TimestampsReadAndSplit65535Cold)->Unit(benchmark::kMillisecond);

void BM_TimestampsReadAndSplit1MCold(benchmark::State& State) {
  ReadAndSplitFile(State, File1M(), true);
}
BENCHMARK(BM_TimestampsReadAndSplit1MCold)->Unit(benchmark::kMillisecond);

void BM_CheckTimestamps65535(benchmark::State& State) {
  RunCheck(State, File65535(), false);
}
BENCHMARK(BM_CheckTimestamps65535)->Unit(benchmark::kMillisecond);

void BM_CheckTimestamps65535Cold(benchmark::State& State) {
  RunCheck(State, File65535(), true);
}
BENCHMARK(BM_CheckTimestamps65535Cold)->Unit(benchmark::kMillisecond);

void BM_CheckTimestamps1M(benchmark::State& State) {
  RunCheck(State, File1M(), false);
}
BENCHMARK(BM_CheckTimestamps1M)->Unit(benchmark::kMillisecond);

void BM_CheckTimestamps1MCold(benchmark::State& State) {
  RunCheck(State, File1M(), true);
}
BENCHMARK(BM_CheckTimestamps1MCold)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
