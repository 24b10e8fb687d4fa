// The PyMovie reader against the floor of any reader of the same file: one read of a whole
// three-aperture PyMovie file (29 columns, the rows of PyMovie 4.x) of 65,536 or 1,000,000 rows,
// by the reader (BM_PyMovieRead) and bare, with its rows cut into fields (BM_PyMovieReadAndSplit).
// BM_TangraReadAndSplit reads and cuts the three-object Tangra export of as many rows: the
// checks on a PyMovie file are held to their time on that export, whose rows are a third as long.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"
#include "common/pymovie_file.h"
#include "common/text_lines.h"

namespace nocturo::bench {

namespace {

constexpr std::string_view kPyMovieHeader =
    "# PyMovie Version 4.2.5\n# source: D:/obs/bench.adv\n#\n"
    "# Aperture photometry was used to extract the lightcurves\n#\n"
    "# lunar background: False\n# yellow mask = default: False\n"
    "#\n# aperture name: target\n# ____ x,y: (352, 240) at frame 0\n# ____ color: green\n"
    "#\n# aperture name: led1\n# ____ x,y: (140, 118) at frame 0\n# ____ color: red\n"
    "#\n# aperture name: led2\n# ____ x,y: (560, 431) at frame 0\n# ____ color: red\n"
    "#\n# date at frame 0: 2024-03-05\n#CAMERA-MODEL: bench-cam\n#\n"
    "# Aperture photometry was used to extract the lightcurves\n"
    "FrameNum,timeInfo,signal-target,signal-led1,signal-led2";
constexpr std::string_view kApertures[] = {"target", "led1", "led2"};
constexpr std::string_view kGroup[] = {"appsum-", "avgbkg-",    "stdbkg-",    "nmaskpx-",
                                       "maxpx-",  "xcentroid-", "ycentroid-", "hit-defect-"};

void AppendInteger(std::string& Text, std::int64_t Value) {
  char Digits[24];
  const auto End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
  Text.append(Digits, End);
}

// Value / 100 as PyMovie's "%.2f" writes it.
void AppendHundredths(std::string& Text, std::int64_t Value) {
  if (Value < 0) Text += '-', Value = -Value;
  AppendInteger(Text, Value / 100);
  Text += '.';
  Text += static_cast<char>('0' + Value / 10 % 10);
  Text += static_cast<char>('0' + Value % 10);
}

// "[hh:mm:ss.ffff]" of a time of day in tenths of a millisecond.
void AppendTime(std::string& Text, std::int64_t Tenths) {
  char Time[] = "[00:00:00.0000]";
  const std::int64_t Parts[] = {Tenths / 36000000 % 24, Tenths / 600000 % 60, Tenths / 10000 % 60};
  for (int I = 0; I < 3; ++I) {
    Time[1 + 3 * I] = static_cast<char>('0' + Parts[I] / 10);
    Time[2 + 3 * I] = static_cast<char>('0' + Parts[I] % 10);
  }
  for (std::int64_t I = 0, Rest = Tenths % 10000; I < 4; ++I, Rest /= 10)
    Time[13 - I] = static_cast<char>('0' + Rest % 10);
  Text += Time;
}

// Rows of three apertures, 40 ms apart from 01:00:00, with steady noisy levels.
std::string PyMovieFileText(std::int64_t Rows) {
  std::string Text(kPyMovieHeader);
  for (const std::string_view Name : kApertures)
    for (const std::string_view Prefix : kGroup) Text.append(",").append(Prefix).append(Name);
  Text += '\n';
  Text.reserve(Text.size() + static_cast<std::size_t>(Rows) * 256);
  for (std::int64_t Row = 0; Row < Rows; ++Row) {
    AppendInteger(Text, Row);
    Text += ".00,";
    AppendTime(Text, 36000000 + Row * 400);
    std::int64_t Signals[3];
    for (std::int64_t K = 0; K < 3; ++K) {
      Signals[K] = 100000 + (Row * 7919 + K * 104729) % 200000 - (K > 0 ? 100000 : 0);
      Text += ',';
      AppendHundredths(Text, Signals[K]);
    }
    for (std::int64_t K = 0; K < 3; ++K) {
      const std::int64_t Background = 3950 + (Row * 31 + K) % 100;
      const std::int64_t Pixels = K == 0 ? 21 + Row % 4 : -89;
      const std::int64_t Sum = Signals[K] + (Pixels < 0 ? -Pixels : Pixels) * Background;
      const std::int64_t Centroid = K == 0 ? 23950 + Row % 80 : 11800 + 31300 * (K - 1);
      Text += ',';
      AppendHundredths(Text, Sum / 100 * 100);
      Text += ',';
      AppendHundredths(Text, Background);
      Text += ',';
      AppendHundredths(Text, 260 + Row % 70);
      Text += ',';
      AppendInteger(Text, Pixels);
      Text += ',';
      AppendInteger(Text, 120 + Row % 130);
      Text += ',';
      AppendHundredths(Text, 35200 + 20000 * K + Row % 60);
      Text += ',';
      AppendHundredths(Text, Centroid);
      Text += ",0";
    }
    Text += '\n';
  }
  return Text;
}

const TBenchFile& PyMovieFile(std::int64_t Rows) {
  static std::map<std::int64_t, std::unique_ptr<TBenchFile>> Files;
  auto& File = Files[Rows];
  if (!File)
    File = std::make_unique<TBenchFile>("pymovie-" + std::to_string(Rows) + ".csv",
                                        PyMovieFileText(Rows));
  return *File;
}

const TBenchFile& TangraFile(std::int64_t Rows) {
  static std::map<std::int64_t, std::unique_ptr<TBenchFile>> Files;
  auto& File = Files[Rows];
  if (!File)
    File = std::make_unique<TBenchFile>("tangra-" + std::to_string(Rows) + ".csv",
                                        CleanLedFileText(Rows));
  return *File;
}

// The bytes of the file read per iteration, so that files of different row lengths compare.
void CountBytes(benchmark::State& State, const std::string& Path) {
  State.SetBytesProcessed(State.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(Path)));
}

void BM_PyMovieRead(benchmark::State& State) {
  const std::string Path = PyMovieFile(State.range(0)).Path();
  for (auto _ : State) {
    const TPyMovieFile File = ReadPyMovieFile(Path);
    benchmark::DoNotOptimize(File.Apertures[2].Values.back());
  }
  CountBytes(State, Path);
}
BENCHMARK(BM_PyMovieRead)->Arg(65536)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PyMovieReadAndSplit(benchmark::State& State) {
  const std::string Path = PyMovieFile(State.range(0)).Path();
  for (auto _ : State) benchmark::DoNotOptimize(PyMovieReadAndSplit(Path));
  CountBytes(State, Path);
}
BENCHMARK(BM_PyMovieReadAndSplit)->Arg(65536)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TangraReadAndSplit(benchmark::State& State) {
  const std::string Path = TangraFile(State.range(0)).Path();
  for (auto _ : State) benchmark::DoNotOptimize(ReadAndSplit(Path));
  CountBytes(State, Path);
}
BENCHMARK(BM_TangraReadAndSplit)->Arg(65536)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
