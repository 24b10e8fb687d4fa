#include "number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nocturo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct TGeneralCase {
  double Value;
  const char* Expected;
};

TEST(GeneralNumber, WritesTheShortestFormRoundedTo15Digits) {
  const TGeneralCase Cases[] = {
      {0.8, "0.8"},
      {2, "2"},
      {0, "0"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {1.5e20, "1.5E20"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {8.541666666666667, "8.54166666666667"},
      {0.998520710059172, "0.998520710059172"},
      {0.01875, "0.01875"},
      {-1234.5, "-1234.5"},
      {0.1 + 0.2, "0.3"},
      {-2.5e-7, "-2.5E-7"},
      {999999999999999.9, "1E15"},  // rounding to 15 digits carries into a new digit
      {123456789012345678.0, "1.23456789012346E17"},
      {kNan, "Nan"},
      {kInf, "Inf"},
      {-kInf, "-Inf"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(GeneralNumber(Case.Value), Case.Expected) << Case.Value;
}

struct TFixedCase {
  double Value;
  int Decimals;
  const char* Expected;
};

TEST(FixedNumber, RoundsTheShortestFormHalfAwayFromZero) {
  const TFixedCase Cases[] = {
      {0.15, 1, "0.2"},  // the double lies below 0.15, its shortest form does not
      {0.5, 0, "1"},
      {2.45, 1, "2.5"},
      {-0.04, 1, "-0.0"},
      {-0.0, 1, "-0.0"},
      {40, 2, "40.00"},
      {5.0198, 7, "5.0198000"},
      {-5, 0, "-5"},
      {40.04, 2, "40.04"},
      {36.9, 2, "36.90"},
      {0, 0, "0"},
      {0.004, 2, "0.00"},
      {0.005, 2, "0.01"},
      {0.0005, 2, "0.00"},
      {9.96, 1, "10.0"},
      {-9.95, 1, "-10.0"},
      {72005.02, 7, "72005.0200000"},
      {1e22, 1, "10000000000000000000000.0"},
      {1.5e-20, 18, "0.000000000000000000"},
      {kNan, 2, "Nan"},
      {-kInf, 1, "-Inf"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(FixedNumber(Case.Value, Case.Decimals), Case.Expected) << Case.Value;
}

struct TGroupedCase {
  double Value;
  int Decimals;
  const char* Separator;
  const char* Expected;
};

TEST(GroupedNumber, GroupsTheRoundedIntegerDigits) {
  const TGroupedCase Cases[] = {
      {1234567.89, 1, " ", "1 234 567.9"},
      {-1234.5, 1, " ", "-1 234.5"},
      {-0.04, 1, " ", "0.0"},
      {-0.0, 1, " ", "0.0"},
      {999.95, 1, " ", "1 000.0"},
      {-123.4, 1, " ", "-123.4"},
      {-123456.0, 1, ",", "-123,456.0"},
      {1000, 1, "", "1000.0"},
      {15.25, 3, " ", "15.250"},
      {1234567, 0, ".", "1.234.567"},
      {1234.5, 1, "\xE2\x80\x99",
       "1\xE2\x80\x99"
       "234.5"},
      {kNan, 1, " ", "Nan"},
      {kInf, 1, " ", "Inf"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(GroupedNumber(Case.Value, Case.Decimals, Case.Separator), Case.Expected)
        << Case.Value;
}

}  // namespace
}  // namespace nocturo
