// The whole occulted-signal check on a 65,535-line four-object Tangra file, next to one read and
// split of the same file: the check should take at most twice as long.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "common/header_scan.h"

namespace nocturo::bench {

namespace {

// A folder of its own, since the check writes its results file beside the input and its side
// file into the working directory. Holds a clean four-object file with realistic signal levels.
class TCosBenchFolder {
 public:
  TCosBenchFolder() : Folder(std::filesystem::temp_directory_path() / "nocturo-bench-cos") {
    Folder += std::to_string(::getpid());
    std::filesystem::create_directories(Folder);
    std::ofstream(Input(), std::ios::binary) << FourObjectFileText();
  }
  ~TCosBenchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  TCosBenchFolder(const TCosBenchFolder&) = delete;
  TCosBenchFolder& operator=(const TCosBenchFolder&) = delete;

  const std::filesystem::path& Path() const { return Folder; }
  std::string Input() const { return (Folder / "cos-bench.csv").string(); }

 private:
  std::filesystem::path Folder;
};

const TCosBenchFolder& BenchFolder() {
  static const TCosBenchFolder Instance;
  return Instance;
}

void BM_CosReadAndSplit(benchmark::State& BenchState) {
  const std::string Path = BenchFolder().Input();
  for (auto _ : BenchState) benchmark::DoNotOptimize(ReadAndSplit(Path));
}
BENCHMARK(BM_CosReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_CosWholeCheck(benchmark::State& BenchState) {
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(BenchFolder().Path());
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.ThousandSeparator.assign(1, ' ');
  State.CsvFileName = BenchFolder().Input();
  State.MagDrop = 0.8;
  if (!CheckTangraHeader(State)) BenchState.SkipWithError("generated file not recognised");
  TQuietPlatform Platform;
  TCosModule Module;
  for (auto _ : BenchState) {
    if (CheckOccultedSignal(State, Platform, Module) != TCheckOutcome::Completed ||
        Module.CosAnomalyCount != 0) {
      BenchState.SkipWithError("the check did not run clean");
      break;
    }
    benchmark::DoNotOptimize(State.CosReport.data());
  }
  std::filesystem::current_path(Previous);
}
BENCHMARK(BM_CosWholeCheck)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
