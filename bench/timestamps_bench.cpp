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

// Frames 40 ms apart with the usual small irregularities: some jitter, a dropped frame now and
// then, and an unreadable time every 10,000 rows.
std::string TimestampFile(int Rows) {
  std::string Text = TangraHeader(4);
  Text.reserve(Text.size() + static_cast<std::size_t>(Rows) * 80);
  std::int64_t Milliseconds = 8 * 3600000LL;
  for (std::int64_t Row = 0; Row < Rows; ++Row) {
    Milliseconds += Row % 997 == 0 ? 80 : 40 + (Row * 7919 % 13) - 6;
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += Row % 10000 == 5000 ? "[??:??:??.???]" : TangraTime(Milliseconds);
    AppendObjectFields(Text, Row, 4);
    Text += "\n";
  }
  return Text;
}

const TBenchFile& File65535() {
  static const TBenchFile Instance("timestamps-65535.csv", TimestampFile(kBenchRows));
  return Instance;
}

const TBenchFile& File1M() {
  static const TBenchFile Instance("timestamps-1000000.csv", TimestampFile(1000000));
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
