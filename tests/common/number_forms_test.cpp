/*
 * Checks the number writers against fixed tables of value and expected text: GeneralNumber for the
 * shortest form rounded to 15 significant digits, FixedNumber and GroupedNumber for a set count of
 * decimals, and DecimalText and AppendDecimal for whole numbers. GeneralNumber is also compared on
 * two million random doubles with ReferenceRounded15. That reference takes the C library's
 * correctly rounded 15-digit text and breaks exact ties away from zero instead of to even. Each
 * table row carries its value into the failure message, so a failing row can be found.
 */
#include "common/number_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace nocturo {
namespace {

// GeneralNumber and FixedNumber write these as "Nan", "Inf" and "-Inf", not as the C library's
// spellings.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct TGeneralCase {
  double Value;
  const char* Expected;
};

// The table fixes where the plain form gives way to the exponent form: 0.00001 stays plain but
// 0.000001 becomes "1E-6", and 1e14 is written with all 15 digits while 1e15 becomes "1E15".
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

// The exact binary value is rounded once to 15 digits. Its shortest round-trip text is not rounded
// a second time. For example, 1234567890123455 is an exact tie at the 15th digit and goes up to
// ...46E15, while 1234567890123445 gives ...45E15 only because the ...45 tie goes away from zero
// in both signs.
TEST(GeneralNumber, RoundsTheExactValueNotItsShortestForm) {
  const TGeneralCase Cases[] = {
      {91.20000000000005, "91.2"},  // the double lies below ...05: one rounding, not two
      {25.92999999999995, "25.9299999999999"},
      {0.005101339264171775, "0.00510133926417177"},
      {1234567890123455.0, "1.23456789012346E15"},  // exact ties go away from zero
      {1234567890123445.0, "1.23456789012345E15"},
      {-1234567890123445.0, "-1.23456789012345E15"},
      {562949953421311.5, "562949953421312"},
      {999999999999999.5, "1E15"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(GeneralNumber(Case.Value), Case.Expected) << Case.Value;
}

// The C library's conversion rounds the exact value correctly, an exact tie to even. Ties are
// found from the exact expansion and taken one unit of the 15th digit away from zero instead.
double ReferenceRounded15(double Value) {
  // "%.14e" gives 15 significant digits as one leading digit plus 14 after the point, rounded by
  // the C library. This is the answer whenever the value is not an exact tie.
  char Rounded[64];
  std::snprintf(Rounded, sizeof Rounded, "%.14e", Value);
  char Sixteen[64];  // a tie is exact at 16 digits and ends in 5
  std::snprintf(Sixteen, sizeof Sixteen, "%.15e", Value);
  // The character before the 'e' is the 16th significant digit. An exact tie at the 15th digit
  // must show a 5 there, so any other digit returns the ordinary rounding at once.
  if (std::strchr(Sixteen, 'e')[-1] != '5') return std::strtod(Rounded, nullptr);
  char Forty[64];  // almost every non-tie shows a non-zero digit early: spare the long expansion
  std::snprintf(Forty, sizeof Forty, "%.40e", Value);
  const char* Seventeenth = Forty + (Forty[0] == '-' ? 19 : 18);
  const std::string_view Tail(Seventeenth, std::strchr(Forty, 'e') - Seventeenth);
  // A non-zero digit anywhere in this tail proves the value lies off the tie, so the library's
  // rounding stands.
  if (Tail.find_first_not_of('0') != std::string_view::npos) return std::strtod(Rounded, nullptr);
  // "%.780e" prints enough digits for the full decimal expansion of any double, so the zero test
  // below sees every digit. Being static, one buffer serves every call.
  static char Exact[1100];
  std::snprintf(Exact, sizeof Exact, "%.780e", Value);
  const char* Exponent = std::strchr(Exact, 'e');
  std::string Digits;
  for (const char* C = Exact; C < Exponent; ++C)
    if (std::isdigit(static_cast<unsigned char>(*C))) Digits += *C;
  // Only when every digit after the 16th is zero is the value an exact tie. Otherwise the
  // library's rounding is already right.
  if (Digits.find_first_not_of('0', 16) != std::string::npos) return std::strtod(Rounded, nullptr);
  // The 15-digit prefix is raised by one unit, carrying through trailing nines. For example
  // "999999999999999" turns into all zeros and gains a leading '1', one digit longer.
  std::string Away = Digits.substr(0, 15);
  std::size_t I = Away.size();
  while (I > 0 && Away[I - 1] == '9') Away[--I] = '0';
  if (I == 0)
    Away.insert(Away.begin(), '1');
  else
    ++Away[I - 1];
  // The 15 digits are read as an integer, so the exponent drops by 14. For 1234567890123455,
  // written 1.234567890123455e+15, Away is "123456789012346" and Power is 1, giving
  // 1.23456789012346e15.
  const int Power = std::atoi(Exponent + 1) - 14;
  const double Magnitude = std::strtod((Away + "e" + std::to_string(Power)).c_str(), nullptr);
  // The digits were taken without the minus sign, so the sign is put back here.
  return Value < 0 ? -Magnitude : Magnitude;
}

TEST(GeneralNumber, AgreesWithTheCorrectlyRoundedConversionOnRandomDoubles) {
  // A fixed seed makes any failing value come back on every run.
  std::mt19937_64 Random(20261217);
  std::size_t Compared = 0;
  for (int I = 0; I < 2'000'000; ++I) {
    double Value;
    const std::uint64_t Bits = Random();
    // I % 16 / 7 is 0 for the residues 0 to 6, 1 for 7 to 13 and 2 for 14 and 15.
    switch (I % 16 / 7) {  // seven of every magnitude, seven of the checks', two ties
      case 0:              // every magnitude
        // Any bit pattern, including subnormals, infinities and NaNs. The non-finite ones are
        // dropped below.
        Value = std::bit_cast<double>(Bits);
        break;
      case 1:  // the magnitudes the checks meet
        // The top 53 bits scaled by 2 to the power k - 83, where k is from 0 to 59. This keeps
        // values below 2^29, with many well under 1.
        Value = std::ldexp(static_cast<double>(Bits >> 11), -53 + static_cast<int>(Bits % 60) - 30);
        break;
      default:  // exact ties: whole numbers of 16 digits ending in 5, and halves of 16 digits
        Value = I % 2 == 0
                    ? static_cast<double>(1'000'000'000'000'005 + Bits % 800'000'000'000'000 * 10)
                    : static_cast<double>(100'000'000'000'000 + Bits % 400'000'000'000'000) + 0.5;
        break;
    }
    if (!std::isfinite(Value)) continue;
    const double Expected = ReferenceRounded15(Value);
    // The written text is read back, so the check compares values rather than the spelling of the
    // form.
    const double Written = std::strtod(GeneralNumber(Value).c_str(), nullptr);
    ASSERT_EQ(Written, Expected) << std::hexfloat << Value << " written " << GeneralNumber(Value);
    ++Compared;
  }
  // Only the random bit patterns can be skipped as non-finite, and they are rare, so almost every
  // draw must have been compared.
  EXPECT_GT(Compared, 1'900'000u);
}

struct TFixedCase {
  double Value;
  int Decimals;
  const char* Expected;
};

// Rounding starts from the shortest decimal text, so 0.15 becomes "0.2" even though the double
// lies below 0.15. A negative value rounded to zero keeps its minus sign, and large or tiny values
// are written in full without an exponent.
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

// The separator goes between groups of three digits after rounding, so 999.95 becomes "1 000.0". A
// negative value rounded to zero loses its sign here, unlike FixedNumber. An empty separator
// leaves the digits ungrouped, and a separator of several bytes is inserted whole.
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

// The signed and unsigned extremes are written in full. AppendDecimal adds to the existing text
// rather than replacing it.
TEST(DecimalText, WritesEveryWholeNumberUngroupedWithItsSign) {
  EXPECT_EQ(DecimalText(std::uint64_t{0}), "0");
  EXPECT_EQ(DecimalText(std::uint64_t{1234567}), "1234567");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(DecimalText(std::int64_t{-40}), "-40");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  std::string Text = "n=";
  AppendDecimal(Text, 1200);
  EXPECT_EQ(Text, "n=1200");
}

}  // namespace
}  // namespace nocturo
