// The random streams: Random123's Philox numbers, however many are drawn at once, and normal
// numbers with Gaussian tails.
#include "checks/detectability/random_streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nocturo {
namespace {

TEST(RandomStreams, BulkDrawsAreRandom123sPhiloxBlocks) {
  const TStreamId Id{0x0123456789ABCDEFull, TDetPurpose::EventNoise, 7, 4242};
  r123::Philox4x32 Philox;
  const r123::Philox4x32::key_type Key{{0x89ABCDEFu, 0x01234567u}};
  // Odd counts end inside a block; counts around 16 and beyond compare longer bulk runs.
  for (const std::size_t Count : {1u, 15u, 16u, 17u, 33u, 200u}) {
    SCOPED_TRACE(Count);
    std::vector<std::uint64_t> Bulk(Count);
    FillDraws(Id, Bulk.data(), Count);
    TPhiloxStream Stream(Id);
    for (std::size_t I = 0; I < Count; ++I) {
      const r123::Philox4x32::ctr_type Block =
          Philox({{2, 7, 4242, static_cast<std::uint32_t>(I / 2)}}, Key);
      const std::uint32_t High = Block.v[I % 2 * 2], Low = Block.v[I % 2 * 2 + 1];
      const std::uint64_t Expected = static_cast<std::uint64_t>(High) << 32 | Low;
      ASSERT_EQ(Bulk[I], Expected) << I;
      ASSERT_EQ(Stream.Next64(), Expected) << I;
    }
  }
}

TEST(RandomStreams, NormalNumbersHaveGaussianTails) {
  constexpr std::size_t kDraws = 400000;
  std::vector<double> Values(kDraws);
  TNormalScratch Bits;
  FillNormals({99, TDetPurpose::PlainNoise, 0, 0}, Values.data(), kDraws, Bits);
  const double Limits[] = {1, 2, 3, 3.6541528853610088, 4};  // the last two: the tail
  std::size_t Beyond[5] = {};
  double Sum = 0, Square = 0;
  for (const double X : Values) {
    Sum += X;
    Square += X * X;
    for (int L = 0; L < 5; ++L) Beyond[L] += std::fabs(X) > Limits[L];
  }
  const double N = kDraws;
  // Mean and mean square must lie within four standard errors; for |X| beyond L the expected share
  // is erfc(L/√2), about 0.3173 beyond 1, allowed about ±0.0029 over 400000 draws.
  EXPECT_NEAR(Sum / N, 0, 4 / std::sqrt(N));
  EXPECT_NEAR(Square / N, 1, 4 * std::sqrt(2 / N));
  for (int L = 0; L < 5; ++L) {
    const double Expected = std::erfc(Limits[L] / std::sqrt(2.0));
    EXPECT_NEAR(static_cast<double>(Beyond[L]) / N, Expected,
                4 * std::sqrt(Expected * (1 - Expected) / N))
        << "beyond " << Limits[L];
  }
}

}  // namespace
}  // namespace nocturo
