// The best-box statistic against the plain reading of its definition.
#include "checks/detectability/box_statistic.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/nocturo_error.h"
#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

// Every window position, every mean summed afresh: O(N·d).
TBoxDrop PlainBoxDrop(const std::vector<double>& Values, std::size_t Window) {
  const std::size_t N = Values.size();
  // The mean outside minus the mean inside is positive for a dip. The start at -1e300 means the
  // first window is always taken, and the strict > keeps the earliest start on a tie.
  TBoxDrop Best{-1e300, 0};
  for (std::size_t K = 0; K + Window <= N; ++K) {
    double Inside = 0, Outside = 0;
    for (std::size_t I = 0; I < N; ++I) (I >= K && I < K + Window ? Inside : Outside) += Values[I];
    const double Drop =
        Outside / static_cast<double>(N - Window) - Inside / static_cast<double>(Window);
    if (Drop > Best.Value) Best = {Drop, K};
  }
  return Best;
}

TEST(BoxStatistic, MatchesThePlainComputation) {
  const std::vector<double> Values = test::Ar1Curve(300, 1000, 15, 0.4, 7);
  // 299 leaves a single value outside the window, and 1 leaves a single value inside it.
  for (const std::size_t Window : {1u, 2u, 17u, 150u, 298u, 299u}) {
    SCOPED_TRACE(Window);
    const TBoxDrop Plain = PlainBoxDrop(Values, Window);
    const TBoxDrop Fast = BestBoxDrop(Values, Window);
    EXPECT_EQ(Fast.Start, Plain.Start);
    EXPECT_NEAR(Fast.Value, Plain.Value, 1e-9);
  }
}

TEST(BoxStatistic, FindsAPlantedDipAndRefusesWindowsThatDoNotFit) {
  std::vector<double> Values = test::Ar1Curve(200, 500, 5, 0, 3);
  // The six values 120 to 125 are lowered by 40, so the best window of 6 starts at 120 and drops
  // by about 40, within the noise.
  for (std::size_t I = 120; I < 126; ++I) Values[I] -= 40;
  const TBoxDrop Best = BestBoxDrop(Values, 6);
  EXPECT_EQ(Best.Start, 120u);
  EXPECT_NEAR(Best.Value, 40, 6);
  // A window of 0, or of the full 200, leaves the inside or the outside empty.
  EXPECT_THROW(BestBoxDrop(Values, 0), TNocturoError);
  EXPECT_THROW(BestBoxDrop(Values, 200), TNocturoError);
}

}  // namespace
}  // namespace nocturo
