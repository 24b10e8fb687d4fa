// The three checks on PyMovie files of 65,536 and 1,000,000 rows, run as the runner runs them
// (header scan, parameter, check; no chart, no summary), against the floor of one bare read of the
// same file with every row cut into fields (BM_PyMovieFloor): each check in at most twice the
// floor, the acquisition delay in at most four times.
//
// The files hold three LEDs lit by a pulse per second at 40 ms frames (CleanLedFileText), so
// that every check runs to its end. Beside each, the Tangra export of the same rows, with its own
// floor and the same checks: a PyMovie row (29 columns) is about three times as long as the
// Tangra row (8), so its read alone costs about that much more.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"
#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "common/header_scan.h"
#include "common/quiet_platform.h"
#include "common/text_lines.h"
#include "tests/pymovie/pymovie_from_tangra.h"

namespace nocturo::bench {

namespace {

// A folder of its own per row count, since the checks write beside the input and the
// occulted-signal check into the working directory too.
class TPairFolder {
 public:
  explicit TPairFolder(std::int64_t Rows)
      : Folder(
            std::filesystem::temp_directory_path() /
            ("nocturo-bench-pymovie-" + std::to_string(::getpid()) + "-" + std::to_string(Rows))) {
    std::filesystem::create_directories(Folder);
    const std::string Tangra = CleanLedFileText(Rows);
    std::ofstream(Path(false), std::ios::binary) << Tangra;
    std::ofstream(Path(true), std::ios::binary) << test::PyMovieFromTangra(Tangra);
  }
  ~TPairFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  TPairFolder(const TPairFolder&) = delete;
  TPairFolder& operator=(const TPairFolder&) = delete;

  const std::filesystem::path& Here() const { return Folder; }
  std::string Path(bool PyMovie) const {
    return (Folder / (PyMovie ? "pymovie.csv" : "tangra.csv")).string();
  }

 private:
  std::filesystem::path Folder;
};

const TPairFolder& Pair(std::int64_t Rows) {
  static std::map<std::int64_t, std::unique_ptr<TPairFolder>> Folders;
  auto& Folder = Folders[Rows];
  if (!Folder) Folder = std::make_unique<TPairFolder>(Rows);
  return *Folder;
}

void Floor(benchmark::State& BenchState, bool PyMovie) {
  const std::string Path = Pair(BenchState.range(0)).Path(PyMovie);
  for (auto _ : BenchState)
    benchmark::DoNotOptimize(PyMovie ? PyMovieReadAndSplit(Path) : ReadAndSplit(Path));
}

void Check(benchmark::State& BenchState, TCheckKind Kind, std::string_view Parameter,
           bool PyMovie) {
  const TPairFolder& Files = Pair(BenchState.range(0));
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(Files.Here());
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.CsvFileName = Files.Path(PyMovie);
  TQuietPlatform Platform;
  TCheckModules Modules;
  SetKeepFigure(Modules, false);
  SetKeepSummary(Modules, false);
  if (!CheckTangraHeader(State) || State.Source.IsPyMovie() != PyMovie)
    BenchState.SkipWithError("generated file not recognised");
  for (auto _ : BenchState) {
    if (RunCheck(DescriptorOf(Kind), Parameter, State, Platform, Modules).Outcome !=
        TCheckOutcome::Completed) {
      BenchState.SkipWithError("the check did not complete");
      break;
    }
  }
  std::filesystem::current_path(Previous);
}

void BM_PyMovieFloor(benchmark::State& State) {
  Floor(State, true);
}
void BM_PyMovieOccultedSignal(benchmark::State& State) {
  Check(State, TCheckKind::OccultedSignal, "0.8", true);
}
void BM_PyMovieTimestamps(benchmark::State& State) {
  Check(State, TCheckKind::Timestamps, "40", true);
}
void BM_PyMovieAcquisitionDelay(benchmark::State& State) {
  Check(State, TCheckKind::AcquisitionDelay, "3", true);
}
void BM_PyMovieTangraFloor(benchmark::State& State) {
  Floor(State, false);
}
void BM_PyMovieTangraOccultedSignal(benchmark::State& State) {
  Check(State, TCheckKind::OccultedSignal, "0.8", false);
}
void BM_PyMovieTangraTimestamps(benchmark::State& State) {
  Check(State, TCheckKind::Timestamps, "40", false);
}
void BM_PyMovieTangraAcquisitionDelay(benchmark::State& State) {
  Check(State, TCheckKind::AcquisitionDelay, "3", false);
}

void Sizes(benchmark::internal::Benchmark* Benchmark) {
  Benchmark->Arg(65536)->Arg(1000000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PyMovieFloor)->Apply(Sizes);
BENCHMARK(BM_PyMovieOccultedSignal)->Apply(Sizes);
BENCHMARK(BM_PyMovieTimestamps)->Apply(Sizes);
BENCHMARK(BM_PyMovieAcquisitionDelay)->Apply(Sizes);
BENCHMARK(BM_PyMovieTangraFloor)->Apply(Sizes);
BENCHMARK(BM_PyMovieTangraOccultedSignal)->Apply(Sizes);
BENCHMARK(BM_PyMovieTangraTimestamps)->Apply(Sizes);
BENCHMARK(BM_PyMovieTangraAcquisitionDelay)->Apply(Sizes);

}  // namespace

}  // namespace nocturo::bench
