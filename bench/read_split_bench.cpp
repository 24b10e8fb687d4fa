// The yardstick of every check's speed: one read of a whole 65,535-line four-object Tangra file,
// bare and with its data rows cut into fields.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "bench/read_split.h"
#include "bench/tangra_generator.h"

namespace nocturo::bench {

namespace {

const TBenchFile& File() {
  static const TBenchFile Instance("four-objects.csv", FourObjectFileText());
  return Instance;
}

void BM_BareRead(benchmark::State& State) {
  const std::string Path = File().Path();
  std::vector<char> Buffer(1 << 22);
  for (auto _ : State) {
    const int Fd = ::open(Path.c_str(), O_RDONLY);
    std::size_t Total = 0;
    for (ssize_t Got; (Got = ::read(Fd, Buffer.data(), Buffer.size())) > 0;)
      Total += static_cast<std::size_t>(Got);
    ::close(Fd);
    benchmark::DoNotOptimize(Total);
  }
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_ReadAndSplit(benchmark::State& State) {
  const std::string Path = File().Path();
  for (auto _ : State) benchmark::DoNotOptimize(ReadAndSplit(Path));
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nocturo::bench
