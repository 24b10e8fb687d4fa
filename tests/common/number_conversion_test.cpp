/*
 * Compares the reading and writing of doubles in number_libraries with std::from_chars and
 * std::to_chars of the build, for fixed texts and values chosen near rounding, subnormal, overflow
 * and precision limits, and for random ones from fixed seeds. A read is compared by its error, the
 * count of characters used and the exact bits of the result, so a value left untouched on error
 * must match too. A write is compared as the produced text, or as the error and whether the
 * returned pointer is the end of the buffer. When the build lacks either side, a single skipped
 * test stands in.
 */
#include "common/number_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The conversions through fast_float and {fmt}, which the WebAssembly build uses, against the
// standard functions of this build: the same text, the same bits, the same errors.

namespace nocturo {
namespace {

#if defined(NOCTURO_NUMBER_LIBRARIES) && defined(NOCTURO_STANDARD_FLOAT_CHARCONV)

// Starting value of each read; since from_chars leaves the value unchanged on an error, both reads
// must then give back these same bits.
constexpr double kSentinel = -12345.678;

// How one conversion ended: its error, where it stopped and the bits it wrote.
struct TRead {
  std::errc Error;
  std::ptrdiff_t Used;
  std::uint64_t Bits;
  // Defaulted comparison, so EXPECT_EQ checks the error, the position and the bits together.
  bool operator==(const TRead&) const = default;
};

TRead StandardRead(std::string_view Text) {
  double Value = kSentinel;
  const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return {Result.ec, Result.ptr - Text.data(), std::bit_cast<std::uint64_t>(Value)};
}

TRead LibraryRead(std::string_view Text) {
  double Value = kSentinel;
  const auto Result = number_libraries::ReadDouble(Text.data(), Text.data() + Text.size(), Value,
                                                   std::chars_format::general);
  return {Result.ec, Result.ptr - Text.data(), std::bit_cast<std::uint64_t>(Value)};
}

// The text of a conversion, or "error N" for a refused one.
template <typename TWrite>
std::string Written(TWrite Write, std::size_t Room = 64) {
  std::vector<char> Buffer(Room);
  const auto Result = Write(Buffer.data(), Buffer.data() + Buffer.size());
  // The error text records whether the returned pointer is the end of the buffer, which is what
  // to_chars gives back when the room is too small.
  if (Result.ec != std::errc())
    return "error " + std::to_string(static_cast<int>(Result.ec)) +
           (Result.ptr == Buffer.data() + Buffer.size() ? " at the end" : " elsewhere");
  return std::string(Buffer.data(), Result.ptr);
}

// Each value goes through the shortest form, the shortest scientific form and scientific at
// precisions 14, 0 and 3, all into the same Room.
void ExpectSameWriting(double Value, std::size_t Room = 64) {
  EXPECT_EQ(
      Written([&](char* F, char* L) { return number_libraries::WriteShortest(F, L, Value); }, Room),
      Written([&](char* F, char* L) { return std::to_chars(F, L, Value); }, Room))
      << "shortest, bits " << std::bit_cast<std::uint64_t>(Value);
  EXPECT_EQ(
      Written(
          [&](char* F, char* L) { return number_libraries::WriteShortestScientific(F, L, Value); },
          Room),
      Written([&](char* F,
                  char* L) { return std::to_chars(F, L, Value, std::chars_format::scientific); },
              Room))
      << "shortest scientific, bits " << std::bit_cast<std::uint64_t>(Value);
  for (const int Precision : {14, 0, 3}) {
    EXPECT_EQ(
        Written([&](char* F,
                    char* L) { return number_libraries::WriteScientific(F, L, Value, Precision); },
                Room),
        Written(
            [&](char* F, char* L) {
              return std::to_chars(F, L, Value, std::chars_format::scientific, Precision);
            },
            Room))
        << "scientific " << Precision << ", bits " << std::bit_cast<std::uint64_t>(Value);
  }
}

TEST(NumberConversion, ReadsAsTheStandardDoes) {
  const char* const Texts[] = {
      "0",
      "-0",
      "1.5",
      "0.1",
      "00012.500",
      "9007199254740993",
      "123456789012345678901234567890e-10",
      "1e400",
      "-1e400",
      "1e-400",
      "-1e-400",
      "0e500",
      "2e-320",
      "4.9e-324",
      "2.4703282292062327e-324",  // half the least subnormal: rounds to even, to zero
      "2.4703282292062328e-324",  // just above: the least subnormal
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.797693134862315807e308",
      "1.7976931348623159e308",
      "inf",
      "-inf",
      "Inf",
      "-Inf",
      "infinity",
      "nan",
      "NaN",
      "-nan",
      "1e",
      "1e+",
      "1e-",
      ".5",
      "5.",
      "-.5",
      "+1",
      "",
      "-",
      ".",
      "abc",
      "1.5x",
      "1.5 2",
      " 1",
      "0x1p3",
      "1E5",
      "1e05",
      "1.e5",
      "-0.000",
      "91.20000000000005",
      "25.92999999999995",
      "0.30000000000000004",
      "4.35e20",
      "1e23",
      "8.541666666666667"};
  // The texts cover signs, rounding to even at half the least subnormal, the edge of overflow, inf
  // and nan spellings, cut exponents, lone points, trailing text and a leading space.
  for (const char* Text : Texts) EXPECT_EQ(LibraryRead(Text), StandardRead(Text)) << Text;
  // A long run of digits, past what either reads at a glance.
  const std::string Long = "0." + std::string(780, '3') + "e-300";
  EXPECT_EQ(LibraryRead(Long), StandardRead(Long));
}

TEST(NumberConversion, ReadsRandomDecimalsAsTheStandardDoes) {
  // A fixed seed makes any failing text come back on the next run.
  std::mt19937_64 Random(20240611);
  std::uniform_int_distribution<int> Digits(1, 24), Digit(0, 9), Exponent(-345, 330);
  for (int Case = 0; Case < 100000; ++Case) {
    std::string Text = Case % 3 == 0 ? "-" : "";
    const int Count = Digits(Random);
    // Point may equal Count, which the loop never reaches, so that text has no point; for Count 3,
    // Point 0 gives ".ddd" and Point 3 gives "ddd".
    const int Point = std::uniform_int_distribution<int>(0, Count)(Random);
    for (int I = 0; I < Count; ++I) {
      if (I == Point) Text += '.';
      Text += static_cast<char>('0' + Digit(Random));
    }
    // Every other text gets an exponent from -345 to 330, past both ends of the double range.
    if (Case % 2 == 0) Text += "e" + std::to_string(Exponent(Random));
    // ASSERT ends the loop at the first mismatch instead of reporting up to 100000.
    ASSERT_EQ(LibraryRead(Text), StandardRead(Text)) << Text;
  }
}

TEST(NumberConversion, WritesAsTheStandardDoes) {
  const double Values[] = {0.0,
                           -0.0,
                           1.0,
                           -1234.5,
                           0.1,
                           0.8,
                           1e-4,
                           1e-5,
                           0.001,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           9.999999999999999e22,
                           9007199254740992.0,
                           9007199254740994.0,
                           18014398509481988.0,
                           123456789012345683968.0,  // whole, past 2^53: written exactly
                           4.35e20,
                           1.5e17,
                           123e18,
                           8.541666666666667,
                           0.3 + 0.0000000000000001,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::epsilon(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};
  for (const double Value : Values) ExpectSameWriting(Value);
  // Too little room: refused alike, the end of the room given back.
  for (const double Value : {1234.5, -1e-300, 0.1}) ExpectSameWriting(Value, 4);
}

TEST(NumberConversion, WritesRandomValuesAsTheStandardDoes) {
  std::mt19937_64 Random(20240612);
  std::uniform_int_distribution<int> Exponent(-30, 30);
  std::uniform_int_distribution<std::int64_t> Whole(1, 999999);
  for (int Case = 0; Case < 60000; ++Case) {
    double Value = 0;
    switch (Case % 3) {
      case 0:  // any bits
        // Any 64 bits as a double; infinities and NaNs are skipped, since the fixed values already
        // cover them.
        Value = std::bit_cast<double>(Random());
        if (!std::isfinite(Value)) continue;
        break;
      case 1:  // short decimals, where plain and scientific forms are close in length
        // Up to six digits times a power of ten from -30 to 30, where the plain and scientific
        // forms are close in length.
        Value = static_cast<double>(Whole(Random)) * std::pow(10.0, Exponent(Random));
        break;
      default:  // whole numbers about 2^53 and beyond
        // Random() >> 11 keeps 53 bits, scaled by 2 to a power from -20 to 40, so positive powers
        // give whole numbers up to about 2^93.
        Value = std::ldexp(static_cast<double>(Random() >> 11), Exponent(Random) + 10);
        break;
    }
    ExpectSameWriting(Value);
    // Stops at the first failing value so one fault does not flood the output.
    if (HasFailure()) return;
  }
}

#else

// Stands in when the libraries or the standard floating-point conversions are missing, reported as
// skipped instead of passing.
TEST(NumberConversion, ReadsAndWritesAsTheStandardDoes) {
  GTEST_SKIP() << "fast_float and {fmt} are not both found, or the C++ library lacks the "
                  "floating-point conversions: nothing to hold up against each other";
}

#endif

}  // namespace
}  // namespace nocturo
