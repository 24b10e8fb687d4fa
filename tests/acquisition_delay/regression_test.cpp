// The delay-against-line regression through three LEDs.
#include <gtest/gtest.h>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/number_forms.h"

namespace nocturo {
namespace {

// The expected results are held as the text GeneralNumber prints, so each case checks the printed
// digits rather than a tolerance.
struct TRegressionCase {
  const char* Name;
  std::vector<TRecRegLin> Points;
  const char* Slope;
  const char* Intercept;
  const char* RSquared;
};

void PrintTo(const TRegressionCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class Regression : public ::testing::TestWithParam<TRegressionCase> {};

TEST_P(Regression, SlopeInterceptAndRSquared) {
  const TRegressionCase& Case = GetParam();
  TAqdModule Module;
  const TRegLinResult Result = LinearRegression(Module, '\n', Case.Points);
  EXPECT_EQ(GeneralNumber(Result.Slope), Case.Slope);
  EXPECT_EQ(GeneralNumber(Result.Intercept), Case.Intercept);
  // R² is R squared, so when every delay is equal, as in SameDelay, it prints Nan while the slope
  // is 0.
  EXPECT_EQ(GeneralNumber(Result.R * Result.R), Case.RSquared);
  // RegLinText must show the same three printed values, one per line after the title and a blank
  // line.
  EXPECT_EQ(Module.RegLinText, std::string("Linear regression results:\n\nSlope     = ") +
                                   Case.Slope + "\nIntercept = " + Case.Intercept +
                                   "\nCoeff. R² = " + Case.RSquared);
}

// Each point is LED, StartingY and mean delay; for OnALine the slope is (18 - 10) / (500 - 100) =
// 0.02 and the intercept is 10 - 0.02 × 100 = 8.
INSTANTIATE_TEST_SUITE_P(
    Points, Regression,
    ::testing::Values(
        TRegressionCase{"OnALine", {{1, 100, 10}, {2, 300, 14}, {3, 500, 18}}, "0.02", "8", "1"},
        TRegressionCase{"Scattered",
                        {{1, 100, 10.5}, {2, 300, 14}, {3, 500, 18}},
                        "0.01875",
                        "8.54166666666667",
                        "0.998520710059172"},
        // A fourth point is not looked at.
        TRegressionCase{"FourthIgnored",
                        {{1, 100, 10}, {2, 300, 14}, {3, 500, 18}, {1, 900, -50}},
                        "0.02",
                        "8",
                        "1"},
        // Degenerate points give the IEEE values, written as such.
        TRegressionCase{
            "SameLine", {{1, 200, 10}, {2, 200, 14}, {3, 200, 18}}, "Nan", "Nan", "Nan"},
        TRegressionCase{"SameDelay", {{1, 100, 12}, {2, 300, 12}, {3, 500, 12}}, "0", "12", "Nan"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace nocturo
