// nocturo-cli over a season of recordings: generated four-object exports of 65,535 lines each,
// run one at a time and two at a time, as reports and as JSON Lines. On two cores two jobs should
// take at most 1/1.7 of the time of one, JSON should cost at most 5% over the reports, and one
// file through the runner should take what the check itself takes.
//
// The default run uses 8 recordings to stay short; NOCTURO_BATCH_FILES=100 gives the full season.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/tangra_generator.h"
#include "checks/timestamps/timestamps.h"
#include "cli/cli_runner.h"
#include "common/header_scan.h"
#include "common/state.h"

namespace nocturo::bench {

namespace {

namespace fs = std::filesystem;

// A folder of generated recordings, which is also the working directory while a benchmark runs
// (the occulted-signal check writes its side file there); removed at the end.
class TSeason {
 public:
  TSeason()
      : Folder(fs::temp_directory_path() / ("nocturo-bench-season-" + std::to_string(::getpid()))) {
    fs::create_directories(Folder);
    const char* Wanted = std::getenv("NOCTURO_BATCH_FILES");
    const int Count = Wanted ? std::max(1, std::atoi(Wanted)) : 8;
    const std::string Text = FourObjectFileText();
    for (int I = 0; I < Count; ++I) {
      const fs::path File = Folder / ("night" + std::to_string(I) + ".csv");
      std::ofstream(File, std::ios::binary) << Text;
      Files.push_back(File.string());
    }
  }
  ~TSeason() {
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
  TSeason(const TSeason&) = delete;
  TSeason& operator=(const TSeason&) = delete;

  fs::path Folder;
  std::vector<std::string> Files;
};

const TSeason& Season() {
  static const TSeason Instance;
  return Instance;
}

// Makes Folder the working directory for the life of the object.
class TInFolder {
 public:
  explicit TInFolder(const fs::path& Folder) : Previous(fs::current_path()) {
    fs::current_path(Folder);
  }
  ~TInFolder() { fs::current_path(Previous); }
  TInFolder(const TInFolder&) = delete;
  TInFolder& operator=(const TInFolder&) = delete;

 private:
  fs::path Previous;
};

void RunBatch(benchmark::State& BenchState, std::vector<std::string> Arguments, int Jobs, bool Json,
              std::size_t FileCount) {
  const TSeason& Files = Season();
  const TInFolder Here(Files.Folder);
  Arguments.push_back("--jobs=" + std::to_string(Jobs));
  if (Json) Arguments.push_back("--json");
  const std::size_t Count = std::min(FileCount, Files.Files.size());
  Arguments.insert(Arguments.end(), Files.Files.begin(),
                   Files.Files.begin() + static_cast<std::ptrdiff_t>(Count));
  for (auto _ : BenchState) {
    std::ostringstream Out, Err;
    if (RunNocturoCli(Arguments, "", Out, Err) != kExitOk) {
      BenchState.SkipWithError(Err.str().c_str());
      return;
    }
    benchmark::DoNotOptimize(Out.str().data());
  }
  BenchState.counters["files"] = static_cast<double>(Count);
}

void BM_BatchTimestamps(benchmark::State& State) {
  RunBatch(State, {"timestamps", "--exposure", "40"}, static_cast<int>(State.range(0)),
           State.range(1) != 0, Season().Files.size());
}
BENCHMARK(BM_BatchTimestamps)
    ->ArgNames({"jobs", "json"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BatchOccultedSignal(benchmark::State& State) {
  RunBatch(State, {"occulted-signal", "--mag-drop", "0.8"}, static_cast<int>(State.range(0)),
           State.range(1) != 0, Season().Files.size());
}
BENCHMARK(BM_BatchOccultedSignal)
    ->ArgNames({"jobs", "json"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BatchAcquisitionDelay(benchmark::State& State) {
  RunBatch(State, {"acquisition-delay", "--leds", "3"}, static_cast<int>(State.range(0)),
           State.range(1) != 0, Season().Files.size());
}
BENCHMARK(BM_BatchAcquisitionDelay)
    ->ArgNames({"jobs", "json"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One file through the runner against the check called as the window calls it.
void BM_RunnerOneFile(benchmark::State& State) {
  RunBatch(State, {"timestamps", "--exposure", "40"}, 1, false, 1);
}
BENCHMARK(BM_RunnerOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckOneFile(benchmark::State& BenchState) {
  const TSeason& Files = Season();
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.CsvFileName = Files.Files.front();
  State.ExposureMs = 40;
  TQuietPlatform Platform;
  for (auto _ : BenchState) {
    // The runner scans the header on every run; so does this one.
    if (!CheckTangraHeader(State) || CheckTimestamps(State, Platform) != TCheckOutcome::Completed) {
      BenchState.SkipWithError("the check did not complete");
      return;
    }
    benchmark::DoNotOptimize(State.CtsReport.data());
  }
}
BENCHMARK(BM_CheckOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace nocturo::bench
