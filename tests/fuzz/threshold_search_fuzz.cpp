// The acquisition-delay threshold search against its plain reading: every attempt lights its rows
// afresh and counts its pulses, and the ranks come from a full sort.
// Input: a count of thresholds (first byte), the thresholds, three bytes choosing a span of
// ranks, then one LED value per byte. Values and thresholds come from a small set of levels,
// so they tie often; not-a-number and the infinities are among them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "checks/acquisition_delay/threshold_search.h"
#include "tests/acquisition_delay/threshold_reference.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::TArrayOfDouble;
using nocturo::fuzz::Expect;
using nocturo::test::EveryAttempt;

double Level(std::uint8_t Byte) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr double kSpecial[8] = {
      std::numeric_limits<double>::quiet_NaN(), -kInf, kInf, -0.0, 0.5, -1e300, 1e300,
      std::numeric_limits<double>::denorm_min()};
  if (Byte < 8) return kSpecial[Byte];
  return static_cast<double>(Byte % 64) - 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  const std::size_t Count = Data[0] % 9;
  if (Size < 1 + Count + 3) return 0;
  std::vector<double> Thresholds;
  for (std::size_t I = 0; I < Count; ++I) Thresholds.push_back(Level(Data[1 + I]));
  const std::uint8_t* Span = Data + 1 + Count;
  TArrayOfDouble Values;
  for (std::size_t I = 1 + Count + 3; I < Size; ++I) Values.push_back(Level(Data[I]));

  const auto Expected = EveryAttempt(Values, Thresholds);
  Expect(nocturo::FirstSuccessfulAttempt(Values, Thresholds) == Expected,
         "the one-sweep search differs from every attempt in turn");
  if (!Thresholds.empty())
    Expect(nocturo::AttemptSucceeds(Values, Thresholds[0]) == (Expected == 0u),
           "one attempt differs from its plain reading");

  if (Values.empty()) return 0;
  const std::size_t First = (static_cast<std::size_t>(Span[0]) << 8 | Span[1]) % Values.size();
  const std::size_t Last = std::min(Values.size() - 1, First + Span[2] * Values.size() / 1024);
  TArrayOfDouble Sorted = Values;
  const auto Numbers =
      std::stable_partition(Sorted.begin(), Sorted.end(), [](double V) { return std::isnan(V); });
  std::sort(Numbers, Sorted.end());
  const TArrayOfDouble Ranks = nocturo::ValuesOfRanks(Values, First, Last);
  Expect(Ranks.size() == Last - First + 1, "a rank span of the wrong size");
  // Equal values may come in any order (0 and -0 among them): the values are compared.
  for (std::size_t Rank = First; Rank <= Last; ++Rank) {
    const double Got = Ranks[Rank - First], Want = Sorted[Rank];
    Expect(std::isnan(Want) ? std::isnan(Got) : Got == Want, "a rank other than the full sort's");
  }
  return 0;
}
