#pragma once

#include <Random123/philox.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nocturo {

// What a stream's draws are for. It is the first word of the stream's counter, so the noise of
// the thresholds, the noise of the event trials and the events' start times never share a draw.
enum class TDetPurpose : std::uint32_t {
  ThresholdNoise = 1,
  EventNoise = 2,
  EventStart = 3,
  ExampleNoise = 4,
  ExampleStart = 5,
  PlainNoise = 6,  // a series asked for on its own (SimulateArNoise)
  // The noise interval's parametric copies of the baseline, and the noise and event starts of
  // its trials: one stream per trial, filtered by every refitted model alike.
  BootstrapBaseline = 7,
  BootstrapNoise = 8,
  BootstrapStart = 9,
};

// The duration word of a stream shared by every duration (the noise of a trial is drawn once and
// looked at through every window). A duration's own streams carry its DurationKey.
inline constexpr std::uint32_t kDetEveryDuration = 0xFFFFFFFFu;

// The counter block from which the normal numbers' retries are drawn, after the first tries'.
inline constexpr std::uint32_t kDetRetryBlock = 0x80000000u;

// One stream of random numbers: Philox-4x32-10 keyed by the seed, its counter (Purpose,
// Duration, Trial, block). Block b gives the draws 2b (words 0 and 1) and 2b + 1 (words 2 and 3).
// A trial's numbers depend on these and the seed only, never on the thread that draws them.
struct TStreamId {
  std::uint64_t Seed = 0;
  TDetPurpose Purpose = TDetPurpose::PlainNoise;
  std::uint32_t Duration = kDetEveryDuration;
  std::uint32_t Trial = 0;
};

// The draws of a stream one after another, from block FirstBlock on.
class TPhiloxStream {
 public:
  explicit TPhiloxStream(const TStreamId& Id, std::uint32_t FirstBlock = 0)
      : Key{{static_cast<std::uint32_t>(Id.Seed), static_cast<std::uint32_t>(Id.Seed >> 32)}},
        Counter{{static_cast<std::uint32_t>(Id.Purpose), Id.Duration, Id.Trial, FirstBlock}} {}

  std::uint64_t Next64() {
    if (Left == 0) {
      const r123::Philox4x32::ctr_type Out = Generator(Counter, Key);
      ++Counter.v[3];
      Buffer[0] = static_cast<std::uint64_t>(Out.v[2]) << 32 | Out.v[3];
      Buffer[1] = static_cast<std::uint64_t>(Out.v[0]) << 32 | Out.v[1];
      Left = 2;
    }
    return Buffer[--Left];
  }

  // Uniform in (0, 1], 53 bits: never 0, so its logarithm is finite.
  double Uniform() {
    return static_cast<double>(static_cast<std::int64_t>((Next64() >> 11) + 1)) * 0x1p-53;
  }
  // Uniform in [0, 1).
  double UniformFromZero() {
    return static_cast<double>(static_cast<std::int64_t>(Next64() >> 11)) * 0x1p-53;
  }

 private:
  r123::Philox4x32 Generator;
  r123::Philox4x32::key_type Key;
  r123::Philox4x32::ctr_type Counter;
  std::uint64_t Buffer[2] = {0, 0};
  int Left = 0;
};

// Writes the draws 0 … Count-1 of the stream Id to Out: what Count calls of Next64 give, many
// blocks at once (eight to a vector where the processor has AVX2).
void FillDraws(const TStreamId& Id, std::uint64_t* Out, std::size_t Count);

// Buffers FillNormals reuses from one call to the next.
struct TNormalScratch {
  std::vector<std::uint64_t> Draws;
  std::vector<std::size_t> Unsettled;
};

// Standard normal numbers by the ziggurat of Marsaglia and Tsang in Doornik's layout, 256 layers.
// The first try of number i takes the 32-bit half i % 2 (the low half first) of draw i / 2: its
// low 8 bits the layer, its high 24 bits the abscissa. The 1 % of numbers whose first try does
// not settle them at once continue, in the order of i, with whole 64-bit draws of the retry
// blocks (53-bit abscissas): the wedges and the tail. 24 bits place a number to a few millionths
// of σ, far below what a detection probability can tell; they halve the draws the noise costs.
void FillNormals(const TStreamId& Id, double* Out, std::size_t Count, TNormalScratch& Scratch);

}  // namespace nocturo
