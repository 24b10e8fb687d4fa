/*
 * Checks the text readers. DecimalParse reads point decimals and refuses a field holding the
 * thousand separator. TPlainNumberReader must match DecimalParse bit for bit, and std::from_chars
 * serves as the nearest-double reference. IntegerParse reads prefixed integers and keeps the low
 * 32 bits of a 64-bit value. The file also covers separator normalisation, the locale lookup that
 * reads LC_ALL from the environment, the UTF-8 character count, and VisibleText, whose escaping
 * TNocturoError's message shares.
 */
#include "common/parsers.h"

#include "common/nocturo_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace nocturo {
namespace {

// An empty Expected means the text must be refused.
struct TDecimalCase {
  const char* Text;
  const char* Separator;
  std::optional<double> Expected;
};

// The table shows that inf in any case, overflow to infinity and underflow to zero are accepted,
// while "infinity" and hexadecimal text are refused. A "." separator does not refuse the point
// itself, but any other separator found in the field refuses it, even where it would group digits,
// as "1,000" does with ",".
TEST(DecimalParse, AcceptsDecimalNumbersWithAPoint) {
  const TDecimalCase Cases[] = {
      {"12.5", "", 12.5},
      {"-3e2", "", -300},
      {"+1.5E-3", "", 0.0015},
      {" 12.5\t", "", 12.5},
      {" 12.5 ", ",", 12.5},
      {" 12.5", " ", std::nullopt},  // the separator test comes before the trimming
      {"1 000", " ", std::nullopt},
      {"1 000", "", std::nullopt},
      {"12,5", "", std::nullopt},
      {"12,5", " ", std::nullopt},
      {"1,000", ",", std::nullopt},
      {"1.5", ".", 1.5},
      {"", "", std::nullopt},
      {"   ", "", std::nullopt},
      {".5", "", 0.5},
      {"5.", "", 5},
      {"5.e1", "", 50},
      {".", "", std::nullopt},
      {"e5", "", std::nullopt},
      {"1e", "", std::nullopt},
      {"1e+", "", std::nullopt},
      {"--1", "", std::nullopt},
      {"abc", "", std::nullopt},
      {"0x10", "", std::nullopt},
      {"0.1", "", 0.1},
      {"1e400", "", std::numeric_limits<double>::infinity()},
      {"-1e400", "", -std::numeric_limits<double>::infinity()},
      {"1e-400", "", 0.0},
      {"inf", "", std::numeric_limits<double>::infinity()},
      {"-INF", "", -std::numeric_limits<double>::infinity()},
      {"infinity", "", std::nullopt},
  };
  for (const auto& Case : Cases) {
    const auto Value = DecimalParse(Case.Text, Case.Separator);
    // Presence is asserted first, so the dereference below runs only when both values exist.
    ASSERT_EQ(Value.has_value(), Case.Expected.has_value()) << '"' << Case.Text << '"';
    if (Value) {
      EXPECT_EQ(*Value, *Case.Expected) << Case.Text;
    }
  }
}

// Plain numbers of up to 15 digits are read directly; they must give the nearest double too.
TEST(DecimalParse, ReadsPlainNumbersToTheNearestDouble) {
  std::mt19937_64 Random(20261217);
  for (int Case = 0; Case < 20000; ++Case) {
    std::string Text = Case % 3 == 0 ? "-" : "";
    const int Digits = 1 + static_cast<int>(Random() % 17);
    // Point 0 and Point equal to Digits both leave out the point, so whole numbers are drawn as
    // well. With up to 17 digits, the texts reach past the 15 digits read directly.
    const int Point = static_cast<int>(Random() % static_cast<unsigned>(Digits + 1));
    for (int I = 0; I < Digits; ++I) {
      if (I == Point && I > 0) Text += '.';
      Text += static_cast<char>('0' + Random() % 10);
    }
    double Expected = 0;
    // from_chars rounds to the nearest double, which serves as the expected value.
    std::from_chars(Text.data(), Text.data() + Text.size(), Expected);
    const auto Value = DecimalParse(Text, "");
    ASSERT_TRUE(Value.has_value()) << Text;
    ASSERT_EQ(*Value, Expected) << Text;
  }
}

// The plain-number reader gives DecimalParse's value to the bit, or refuses what it refuses, for
// texts made of the pieces of plain numbers and of others, with every kind of separator. Each
// text stands at the start, inside and at the end of a row, where the word reading loads the
// bytes after the text, or before it.
TEST(TPlainNumberReader, ReadsWhatDecimalParseReads) {
  // Valid and invalid pieces are joined, one to three at a time. This forms numbers, doubled signs
  // and points, stray letters, blanks, and texts of more than 15 digits.
  const std::string Pieces[] = {"0",
                                "7",
                                "123",
                                "44000",
                                "-",
                                ".",
                                "5",
                                "e3",
                                " ",
                                "x",
                                "nan",
                                "12345678",
                                "123456789012345",
                                "1234567890123456",
                                "0.25",
                                "-0"};
  std::mt19937 Random(11);
  // The separators include a digit, the point, the minus sign and a two-byte sequence, so the
  // reader has to refuse a field containing any of them exactly as DecimalParse does.
  for (const char* Separator : {"", " ", "5", ".", "-", ",", "\xC2\xA0"}) {
    const TPlainNumberReader Reader(Separator);
    for (int Case = 0; Case < 3000; ++Case) {
      std::string Text;
      for (int Part = 1 + static_cast<int>(Random() % 3); Part > 0; --Part)
        Text += Pieces[Random() % std::size(Pieces)];
      const auto Expected = DecimalParse(Text, Separator);
      // With the prefix, the field stands inside the row rather than at its start. With the
      // ",44000" suffix, bytes follow it. Read gets the whole row's bounds along with the field.
      for (const std::string_view Before : {"", "1,[t],"}) {
        const std::string Alone = std::string(Before) + Text;
        for (const std::string& Row : {Alone, Alone + ",44000"}) {
          const std::string_view Field = std::string_view(Row).substr(Before.size(), Text.size());
          double Value = 0;
          ASSERT_EQ(Reader.Read(Field, Row.data(), Row.data() + Row.size(), Value),
                    Expected.has_value())
              << Text << " with \"" << Separator << "\"";
          if (Expected) {
            // The bits are compared, so a -0 read as 0, or any other change in the bits, fails.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(Value), std::bit_cast<std::uint64_t>(*Expected))
                << Text << " with \"" << Separator << "\"";
          }
        }
      }
    }
  }
  // The word reading on its own: up to eight digits, any other byte refused.
  std::uint64_t Number = 0;
  std::uint64_t Word = 0;
  std::memcpy(&Word, "12345678", 8);
  // ReadEightDigits reads the first Count bytes of the word in text order. With "12:45678", a
  // count of 3 reaches the ':' and fails, while 2 stops before it and gives 12.
  EXPECT_TRUE(TPlainNumberReader::ReadEightDigits(Word, 8, Number));
  EXPECT_EQ(Number, 12345678u);
  EXPECT_TRUE(TPlainNumberReader::ReadEightDigits(Word, 3, Number));
  EXPECT_EQ(Number, 123u);
  std::memcpy(&Word, "12:45678", 8);
  EXPECT_FALSE(TPlainNumberReader::ReadEightDigits(Word, 3, Number));
  EXPECT_TRUE(TPlainNumberReader::ReadEightDigits(Word, 2, Number));
  EXPECT_EQ(Number, 12u);
}

TEST(DecimalParse, ReadsNotANumberInAnyCase) {
  // A sign, any mix of case and surrounding blanks are all accepted for NaN.
  for (const char* Text : {"nan", "NAN", "NaN", "-nan", " Nan "}) {
    const auto Value = DecimalParse(Text, "");
    ASSERT_TRUE(Value.has_value()) << Text;
    EXPECT_TRUE(std::isnan(*Value)) << Text;
  }
}

struct TIntegerCase {
  const char* Text;
  std::optional<std::int32_t> Expected;
};

TEST(IntegerParse, ReadsPascalStyleIntegers) {
  // $, x, 0x and 0X mark hexadecimal, & octal and % binary, and leading blanks are allowed but
  // trailing ones are not. The 64-bit result is cut to its low 32 bits: 4294967336 is 2^32 + 40,
  // so it gives 40, and 2^63 - 1 gives -1. 2^63 is refused unsigned but accepted negated, and 17
  // hex digits are refused.
  const TIntegerCase Cases[] = {
      {"40", 40},
      {"+40", 40},
      {"  \t40", 40},
      {"-40", -40},
      {"$28", 40},
      {"x28", 40},
      {"0x28", 40},
      {"0X28", 40},
      {"-$28", -40},
      {"&50", 40},
      {"%101000", 40},
      {"007", 7},
      {"0", 0},
      {"40 ", std::nullopt},
      {"40.0", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"%102", std::nullopt},
      {"&8", std::nullopt},
      {"4a", std::nullopt},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"4294967296", 0},  // the low 32 bits of a 64-bit number
      {"4294967336", 40},
      {"9223372036854775807", -1},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", 0},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"$10000000000000000", std::nullopt},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(IntegerParse(Case.Text), Case.Expected) << '"' << Case.Text << '"';
}

TEST(ThousandSeparator, SpaceLikeSeparatorsBecomeABlank) {
  // Each of the three multi-byte space-like separators becomes a single blank. Other separators,
  // and the empty one, pass unchanged.
  EXPECT_EQ(NormaliseThousandSeparator("\xC2\xA0"), " ");
  EXPECT_EQ(NormaliseThousandSeparator("\xE2\x80\xAF"), " ");
  EXPECT_EQ(NormaliseThousandSeparator("\xE2\x80\x89"), " ");
  EXPECT_EQ(NormaliseThousandSeparator(","), ",");
  EXPECT_EQ(NormaliseThousandSeparator(""), "");
}

// Real locales, as the program meets them (the set-up installs them all).
TEST(ThousandSeparator, IsReadFromTheLocaleOfTheEnvironment) {
  struct TLocaleCase {
    const char* Name;
    const char* Expected;
  };
  const TLocaleCase Cases[] = {
      {"C", ""}, {"en_US.UTF-8", ","}, {"de_DE.UTF-8", "."}, {"fr_FR.UTF-8", " "}};
  const char* Saved = std::getenv("LC_ALL");
  // The text is copied at once, because a later setenv may invalidate the pointer getenv returned.
  const std::string Previous = Saved ? Saved : "";
  for (const auto& Case : Cases) {
    // This only probes that the locale exists, and it is freed at once. The lookup under test
    // reads LC_ALL from the environment set on the next lines.
    const locale_t Installed =
        ::newlocale(LC_NUMERIC_MASK, Case.Name, static_cast<locale_t>(nullptr));
    if (!Installed) {
      ADD_FAILURE() << "locale " << Case.Name << " is not installed";
      continue;
    }
    ::freelocale(Installed);
    ::setenv("LC_ALL", Case.Name, 1);
    EXPECT_EQ(ThousandSeparatorFromLocale(), Case.Expected) << Case.Name;
  }
  if (Saved)
    ::setenv("LC_ALL", Previous.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST(IsOneUtf8Character, CountsEncodedCharacters) {
  // A single complete sequence counts as one character. Empty text, two characters or a cut-off
  // sequence does not.
  EXPECT_TRUE(IsOneUtf8Character(","));
  EXPECT_TRUE(IsOneUtf8Character("\xC2\xA0"));
  EXPECT_TRUE(IsOneUtf8Character("\xE2\x80\xAF"));
  EXPECT_FALSE(IsOneUtf8Character(""));
  EXPECT_FALSE(IsOneUtf8Character(",,"));
  EXPECT_FALSE(IsOneUtf8Character("\xE2\x80"));
}

// A field quoted in a message is shown whole: no byte ends it, none is lost, none hides.
TEST(VisibleText, ShowsControlAndStrayBytesAndKeepsTheRest) {
  const struct {
    std::string Text;
    std::string Shown;
  } Cases[] = {
      {std::string("\"2\0x.00\", which", 15), "\"2\\x00x.00\", which"},
      {"a\tb\rc\x1B[31md\x7F", "a\\x09b\\x0Dc\\x1B[31md\\x7F"},
      {"two\nlines", "two\nlines"},
      {"\xC3\x89toile \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\x89toile \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"r\xFF\xFE \xC2\x85 \xE2\x80", "r\\xFF\\xFE \\xC2\\x85 \\xE2\\x80"},
      {"C:\\obs\\x.csv", "C:\\obs\\x.csv"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(VisibleText(Case.Text), Case.Shown);
    // The error's message goes through the same escaping as VisibleText.
    EXPECT_EQ(std::string(TNocturoError(Case.Text).what()), Case.Shown);
  }
}

}  // namespace
}  // namespace nocturo
