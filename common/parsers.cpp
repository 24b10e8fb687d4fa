/*
 * Turns text into numbers, integers and thousands separators, and checks them. DecimalParse trims
 * the text, takes off a sign, matches the words Inf and Nan, then scans the digits once, gathering
 * up to 15 of them into an integer. A short number without exponent becomes one exact division by
 * a power of ten; any other number goes to ReadDecimal, which uses ReadDouble and falls back to
 * StrtodInCLocale. ReadPlainByDigit is the strict digit-by-digit path for plain numbers. The UTF-8
 * checks build on Utf8CharacterLength, and IsUsableSeparator uses them to judge a separator.
 */
#include "common/parsers.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/number_conversion.h"
#include "common/system_locale.h"

namespace nocturo {

namespace {

// A plain range test on the ASCII digits, with no locale involved.
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// Every whole number of up to 15 digits is below 10^15 and so below 2^53, an exact double;
// kPowersOfTen is indexed by a count of fraction digits from 0 to 15.
constexpr std::size_t kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Word must be lowercase: only Text is folded, and only its ASCII letters, so "INF" and "Inf" both
// match "inf".
bool EqualsNoCase(std::string_view Text, std::string_view Word) {
  if (Text.size() != Word.size()) return false;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char C = Text[I];
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (C != Word[I]) return false;
  }
  return true;
}

// The nearest double to an unsigned decimal number already checked for its form.
double ReadDecimal(std::string_view Number) {
  double Value = 0;
  const auto [End, Error] = ReadDouble(Number.data(), Number.data() + Number.size(), Value);
  // Both conditions are needed: an error, or a stop short of the end, sends the text to the
  // fallback below.
  if (Error == std::errc{} && End == Number.data() + Number.size()) return Value;
  // Out of range: let the C library round to infinity or to a subnormal or zero.
  const std::string Copy(Number);
  // The copy gives the fallback the terminating zero that a string_view lacks.
  return StrtodInCLocale(Copy.c_str());
}

}  // namespace

std::optional<double> DecimalParse(std::string_view Text, std::string_view ThousandSeparator) {
  // The separator test comes before the trimming: with a blank separator, any blank refuses.
  if (!ThousandSeparator.empty() && ThousandSeparator != "." &&
      Text.find(ThousandSeparator) != std::string_view::npos)
    return std::nullopt;

  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ') Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.remove_suffix(1);

  // The sign is removed here, so the scan below and ReadDecimal see only unsigned text; "-nan"
  // gives the same NaN as "nan".
  bool Negative = false;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Negative = Text.front() == '-';
    Text.remove_prefix(1);
  }
  // Only the exact words match: "infinity" or "inf5" fall through to the digit scan, which finds
  // no digit and refuses them.
  if (EqualsNoCase(Text, "inf"))
    return Negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (EqualsNoCase(Text, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // The digits are gathered on the way: the plain numbers Tangra writes need no second reading.
  std::uint64_t Mantissa = 0;
  std::size_t Digits = 0;
  std::size_t FractionDigits = 0;
  std::size_t I = 0;
  // Scans a run of digits from I, adds its length to Digits and returns it. A digit goes into
  // Mantissa only while fewer than 15 have been seen in all, so Mantissa cannot overflow and holds
  // the whole number whenever Digits ends at 15 or less.
  const auto TakeDigits = [&] {
    const std::size_t Start = I;
    for (; I < Text.size() && IsDigit(Text[I]); ++I)
      if (Digits + (I - Start) < kExactDigits)
        Mantissa = Mantissa * 10 + static_cast<unsigned>(Text[I] - '0');
    Digits += I - Start;
    return I - Start;
  };
  TakeDigits();
  // For ".5" the first run is empty and the fraction supplies the only digit.
  if (I < Text.size() && Text[I] == '.') {
    ++I;
    FractionDigits = TakeDigits();
  }
  // Text with no digit on either side of the point, such as "." or "-", is refused before any
  // exponent is looked at.
  if (Digits == 0) return std::nullopt;
  bool Exponent = false;
  // The exponent needs at least one digit after its optional sign, so "1e" and "1e+" are refused.
  // Its digits are only counted here; ReadDecimal applies them.
  if (I < Text.size() && (Text[I] == 'e' || Text[I] == 'E')) {
    Exponent = true;
    ++I;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) ++I;
    std::size_t ExponentDigits = 0;
    while (I < Text.size() && IsDigit(Text[I])) ++I, ++ExponentDigits;
    if (ExponentDigits == 0) return std::nullopt;
  }
  // Any character left over, a blank inside the number included, refuses the whole text.
  if (I != Text.size()) return std::nullopt;

  double Value;
  if (!Exponent && Digits <= kExactDigits) {
    // Below 10^15 the digits are an exact double, and so is the power of ten: one correctly
    // rounded division gives the double nearest to the decimal number.
    Value = static_cast<double>(Mantissa);
    // Example "12.5": Mantissa 125 divided by kPowersOfTen[1] gives 12.5; "5." has FractionDigits
    // 0 and stays 5.
    if (FractionDigits > 0) Value /= kPowersOfTen[FractionDigits];
  } else {
    // A point with no digit after it adds nothing; dropping it keeps the text in from_chars' form.
    std::string_view Number = Text;
    std::string Rebuilt;
    const std::size_t Point = Number.find('.');
    // Example: "5.e3" becomes "5e3".
    if (Point != std::string_view::npos &&
        (Point + 1 == Number.size() || !IsDigit(Number[Point + 1]))) {
      Rebuilt.assign(Number.substr(0, Point));
      Rebuilt.append(Number.substr(Point + 1));
      Number = Rebuilt;
    }
    Value = ReadDecimal(Number);
  }
  return Negative ? -Value : Value;
}

// Accepts only '-'?digits('.'digits)? with 15 digits at most in all: no '+', blanks, exponent,
// "5." or ".5". Any other text returns false and is left for DecimalParse to judge.
bool TPlainNumberReader::ReadPlainByDigit(std::string_view Text, double& Value) {
  const bool Negative = !Text.empty() && Text.front() == '-';
  std::size_t At = Negative ? 1 : 0;
  std::uint64_t Mantissa = 0;
  std::size_t Digits = 0;
  std::size_t Fraction = 0;
  for (; At < Text.size() && IsDigit(Text[At]); ++At, ++Digits)
    Mantissa = Mantissa * 10 + static_cast<std::uint64_t>(Text[At] - '0');
  if (Digits == 0) return false;
  if (At < Text.size() && Text[At] == '.') {
    const std::size_t Point = ++At;
    for (; At < Text.size() && IsDigit(Text[At]); ++At, ++Digits)
      Mantissa = Mantissa * 10 + static_cast<std::uint64_t>(Text[At] - '0');
    Fraction = At - Point;
    if (Fraction == 0) return false;
  }
  // The length test comes after the scan, so a longer text may have wrapped Mantissa; it is
  // refused here before that value is used. Example "-0.25": Mantissa 25 and Fraction 2 give -25 /
  // 100 = -0.25.
  if (At != Text.size() || Digits > kExactDigits) return false;
  // Whole numbers skip the slow division.
  const double Magnitude = Fraction == 0 ? static_cast<double>(Mantissa)
                                         : static_cast<double>(Mantissa) / kPowersOfTen[Fraction];
  // "-0" gives -0.0, as DecimalParse does.
  Value = Negative ? -Magnitude : Magnitude;
  return true;
}

// Only leading blanks and tabs are skipped; a trailing one counts as a non-digit and refuses the
// text.
std::optional<std::int32_t> IntegerParse(std::string_view Text) {
  std::size_t I = 0;
  while (I < Text.size() && (Text[I] == ' ' || Text[I] == '\t')) ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) Negative = Text[I++] == '-';

  unsigned Base = 10;
  if (I < Text.size()) {
    switch (Text[I]) {
      case '$':
      case 'x':
      case 'X':
        Base = 16, ++I;
        break;
      case '&':
        Base = 8, ++I;
        break;
      case '%':
        Base = 2, ++I;
        break;
      // A bare "0" keeps base 10 and is read as a digit; only "0x" or "0X" skips both characters.
      case '0':
        if (I + 1 < Text.size() && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) Base = 16, I += 2;
        break;
      default:
        break;
    }
  }
  // Nothing after the sign or base mark, as in "", "-" or "$", is refused.
  if (I == Text.size()) return std::nullopt;

  std::uint64_t Magnitude = 0;
  for (; I < Text.size(); ++I) {
    const char C = Text[I];
    unsigned Digit;
    if (C >= '0' && C <= '9')
      Digit = static_cast<unsigned>(C - '0');
    else if (C >= 'a' && C <= 'f')
      Digit = static_cast<unsigned>(C - 'a' + 10);
    else if (C >= 'A' && C <= 'F')
      Digit = static_cast<unsigned>(C - 'A' + 10);
    else
      return std::nullopt;
    // Each digit is checked against the base: "%102" and "&8" are refused, and 'a' to 'f' pass
    // only in base 16.
    if (Digit >= Base) return std::nullopt;
    // Refuses before Magnitude * Base + Digit could pass the 64-bit maximum.
    if (Magnitude > (std::numeric_limits<std::uint64_t>::max() - Digit) / Base) return std::nullopt;
    Magnitude = Magnitude * Base + Digit;
  }
  // Only decimal text is held to the int64 range, one more allowed after a '-'; the other bases
  // may use all 64 bits.
  if (Base == 10) {
    const std::uint64_t Limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (Negative ? 1u : 0u);
    if (Magnitude > Limit) return std::nullopt;
  }
  // Two's complement negation, then the low 32 bits: "-1" gives all ones and so -1, and
  // "$FFFFFFFF" gives -1 as well.
  const std::uint64_t Bits = Negative ? (~Magnitude + 1) : Magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits & 0xFFFFFFFFu));
}

std::string NormaliseThousandSeparator(std::string_view Separator) {
  static constexpr std::array<std::string_view, 5> SpaceLike = {
      "\xC2\xA0",      // no-break space
      "\xE2\x80\x82",  // en space
      "\xE2\x80\x83",  // em space
      "\xE2\x80\x89",  // thin space
      "\xE2\x80\xAF",  // narrow no-break space
  };
  // Whole-string matches only: a longer separator that merely starts with one of these is kept
  // unchanged.
  for (const auto Space : SpaceLike)
    if (Separator == Space) return " ";
  return std::string(Separator);
}

std::size_t Utf8CharacterLength(std::string_view Text) {
  if (Text.empty()) return 0;
  const auto Byte = [&Text](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80) return 1;
  // The lead byte fixes the length and the range of the first continuation byte (Unicode's
  // table of well-formed byte sequences), which shuts out overlong forms and surrogates.
  std::size_t Length = 0;
  unsigned char Low = 0x80, High = 0xBF;
  // C0 and C1 are left out because they could start only overlong two-byte forms.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    // With lead E0 the next byte must be A0 or more, so three bytes cannot encode what two could;
    // with ED it stops at 9F, which shuts out the surrogates.
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    // With lead F0 the next byte must be 90 or more; with F4 it stops at 8F, so nothing passes
    // U+10FFFF.
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    // Continuation bytes 80 to BF, and leads from F5 on, start no character.
    return 0;
  }
  // A text too short for the length its lead asks for is refused as well.
  if (Text.size() < Length || Byte(1) < Low || Byte(1) > High) return 0;
  // The bytes after the second need only the 10xxxxxx pattern.
  for (std::size_t I = 2; I < Length; ++I)
    if ((Byte(I) >> 6) != 0x2) return 0;
  return Length;
}

bool IsOneUtf8Character(std::string_view Text) {
  return !Text.empty() && Utf8CharacterLength(Text) == Text.size();
}

bool IsValidUtf8(std::string_view Text) {
  // Empty text is valid. Each step removes one whole character, so a bad byte anywhere returns
  // false.
  while (!Text.empty()) {
    const std::size_t Length = Utf8CharacterLength(Text);
    if (Length == 0) return false;
    Text.remove_prefix(Length);
  }
  return true;
}

bool IsUsableSeparator(std::string_view Separator) {
  // Empty means no separator at all, and is allowed.
  if (Separator.empty()) return true;
  if (!IsOneUtf8Character(Separator)) return false;
  const auto First = static_cast<unsigned char>(Separator[0]);
  // The first byte rules out the C0 controls, DEL and the digits.
  if (First < 0x20 || First == 0x7F || (First >= '0' && First <= '9')) return false;
  // Every byte is searched, but a multi-byte character has only bytes from 80 up, so only a
  // one-byte separator can match.
  if (Separator.find_first_of("+-eE") != std::string_view::npos) return false;
  // U+0080 to U+009F, the second set of control characters.
  const bool C1 = First == 0xC2 && static_cast<unsigned char>(Separator[1]) <= 0x9F;
  return !C1;
}

}  // namespace nocturo
