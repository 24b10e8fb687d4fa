// What keeping the chart series costs each check on a 1,000,000-frame recording: every check is
// run with its figure kept (/1) and left out (/0); the kept run may take at most 10% longer.
// Also the JSON hand-over of such a figure to the drawing program, both ways, which together
// with the drawing must keep a charted run of the runner within twice a run without a chart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "bench/tangra_generator.h"
#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/check_figures_json.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "checks/timestamps/timestamps.h"
#include "common/header_scan.h"
#include "common/state.h"

namespace nocturo::bench {

namespace {

constexpr std::int64_t kRows = 1000000;
constexpr std::int64_t kStartMs = 8 * 3600000LL + 13;

// One object whose signal and time are steady, with a little jitter and a dropped frame now
// and then, so that the timestamp check labels a few intervals.
std::string OneObjectFile() {
  std::string Text = TangraHeader(1);
  Text.reserve(Text.size() + kRows * 40);
  std::int64_t Milliseconds = kStartMs;
  for (std::int64_t Row = 0; Row < kRows; ++Row) {
    Milliseconds += Row % 997 == 0 ? 80 : 40 + (Row * 7919 % 13) - 6;
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += TangraTime(Milliseconds);
    AppendObjectFields(Text, Row, 1);
    Text += '\n';
  }
  return Text;
}

// Three LEDs lit 100 ms from every whole second, 50 per lit millisecond, 6, 10 and 14 ms late.
std::string LedFile() {
  std::string Text = TangraHeader(3);
  Text.reserve(Text.size() + kRows * 64);
  for (std::int64_t Row = 0; Row < kRows; ++Row) {
    const std::int64_t Stamp = kStartMs + Row * 40;
    Text += std::to_string(Row + 1);
    Text += ',';
    Text += TangraTime(Stamp);
    for (int Led = 0; Led < 3; ++Led) {
      const double End = static_cast<double>(Stamp) + 20 - (6 + 4 * Led);
      double Lit = 0;
      for (double Second = std::floor((End - 40) / 1000) * 1000; Second < End; Second += 1000)
        Lit += std::max(0.0, std::min(End, Second + 100) - std::max(End - 40, Second));
      const std::int64_t Background = 44000 + (Row * 31 + Led * 7) % 1000;
      const auto Signal =
          Background + static_cast<std::int64_t>(50 * Lit) + (Row * 7919 + Led * 104729) % 41 - 20;
      Text += ',' + std::to_string(Signal) + ',' + std::to_string(Background);
    }
    Text += '\n';
  }
  return Text;
}

const TBenchFile& Objects1M() {
  static const TBenchFile Instance("figures-object-1000000.csv", OneObjectFile());
  return Instance;
}

const TBenchFile& Leds1M() {
  static const TBenchFile Instance("figures-leds-1000000.csv", LedFile());
  return Instance;
}

// The occulted-signal check writes its side file into the working directory: a folder of its
// own, left as it was found.
class TScratchDirectory {
 public:
  TScratchDirectory()
      : Previous(std::filesystem::current_path()),
        Folder(std::filesystem::temp_directory_path() /
               ("nocturo-bench-figures-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(Folder);
    std::filesystem::current_path(Folder);
  }
  ~TScratchDirectory() {
    std::error_code Ignored;
    std::filesystem::current_path(Previous, Ignored);
    std::filesystem::remove_all(Folder, Ignored);
  }
  TScratchDirectory(const TScratchDirectory&) = delete;
  TScratchDirectory& operator=(const TScratchDirectory&) = delete;

 private:
  std::filesystem::path Previous;
  std::filesystem::path Folder;
};

bool Confirm(TNocturoState& State, const TBenchFile& File) {
  ApplyConfirmSettings(State);
  State.ThousandSeparator.assign(1, ' ');
  State.CsvFileName = File.Path();
  return CheckTangraHeader(State);
}

void BM_FigureOccultedSignal1M(benchmark::State& BenchState) {
  const TScratchDirectory Scratch;
  TNocturoState State;
  if (!Confirm(State, Objects1M())) return BenchState.SkipWithError("file not recognised");
  State.MagDrop = 0.8;
  TQuietPlatform Platform;
  TCosModule Module;
  Module.KeepFigure = BenchState.range(0) != 0;
  for (auto _ : BenchState) {
    if (CheckOccultedSignal(State, Platform, Module) != TCheckOutcome::Completed)
      return BenchState.SkipWithError("the check did not complete");
    benchmark::DoNotOptimize(Module.Figure.Values.data());
  }
  std::filesystem::remove(State.ResultsFileName);
}
BENCHMARK(BM_FigureOccultedSignal1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FigureTimestamps1M(benchmark::State& BenchState) {
  TNocturoState State;
  if (!Confirm(State, Objects1M())) return BenchState.SkipWithError("file not recognised");
  State.ExposureMs = 40;
  TQuietPlatform Platform;
  TCtsModule Module;
  Module.KeepFigure = BenchState.range(0) != 0;
  for (auto _ : BenchState) {
    if (CheckTimestamps(State, Platform, Module) != TCheckOutcome::Completed)
      return BenchState.SkipWithError("the check did not complete");
    benchmark::DoNotOptimize(Module.Figure.DeltaMs.data());
  }
  std::filesystem::remove(State.ResultsFileName);
}
BENCHMARK(BM_FigureTimestamps1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FigureAcquisitionDelay1M(benchmark::State& BenchState) {
  TNocturoState State;
  if (!Confirm(State, Leds1M())) return BenchState.SkipWithError("file not recognised");
  State.NbLED = 3;
  TQuietPlatform Platform;
  TAqdModule Module;
  Module.KeepFigure = BenchState.range(0) != 0;
  for (auto _ : BenchState) {
    if (ComputeAcquisitionDelay(State, Platform, Module) != TCheckOutcome::Completed)
      return BenchState.SkipWithError("the check did not complete");
    benchmark::DoNotOptimize(Module.Figure.Leds.data());
  }
  if (Module.KeepFigure && (Module.Figure.Leds.size() != 3 || !Module.Figure.Leds[2].Error.empty()))
    BenchState.SkipWithError("an LED failed");
  std::filesystem::remove(State.ResultsFileName);
}
BENCHMARK(BM_FigureAcquisitionDelay1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The figure of an occulted-signal run of 1,000,000 frames.
const TChartRequest& CosRequest() {
  static const TChartRequest Request = [] {
    const TScratchDirectory Scratch;
    TNocturoState State;
    TQuietPlatform Platform;
    TCosModule Module;
    Confirm(State, Objects1M());
    State.MagDrop = 0.8;
    CheckOccultedSignal(State, Platform, Module);
    std::filesystem::remove(State.ResultsFileName);
    return TChartRequest{"occulted-signal", Module.Figure.FileName, Module.Figure};
  }();
  return Request;
}

void BM_FigureJsonWrite1M(benchmark::State& BenchState) {
  const TChartRequest& Request = CosRequest();
  for (auto _ : BenchState) benchmark::DoNotOptimize(ChartRequestToJson(Request).size());
}
BENCHMARK(BM_FigureJsonWrite1M)->Unit(benchmark::kMillisecond);

void BM_FigureJsonRead1M(benchmark::State& BenchState) {
  const std::string Json = ChartRequestToJson(CosRequest());
  for (auto _ : BenchState) benchmark::DoNotOptimize(ChartRequestFromJson(Json).Figure.index());
  BenchState.SetBytesProcessed(static_cast<std::int64_t>(BenchState.iterations() * Json.size()));
}
BENCHMARK(BM_FigureJsonRead1M)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
