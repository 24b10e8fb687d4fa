#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace nocturo {

// Decimal text to double, '.' as decimal point whatever the locale. Refused (nullopt) when the
// text holds the regional thousands separator (unless that is '.'), or is not, once control
// characters and blanks are trimmed from both ends, an optional sign followed by digits with an
// optional fraction and exponent, or by the words Inf or Nan in any case. ".5" and "5." are read.
std::optional<double> DecimalParse(std::string_view Text, std::string_view ThousandSeparator);

// Reads a field as DecimalParse reads it, for the loops over every row of a recording. Tangra
// writes plain numbers: an optional '-', digits, maybe a '.' and more digits. With at most 15
// digits such a number is a whole number below 2^53 divided by an exact power of ten, so one
// division gives the double nearest to the decimal, which is DecimalParse's value; every other
// text goes to DecimalParse itself. Up to eight digits are read as one word (SWAR), about a
// third of the work of a digit-by-digit loop: BM_ReadPlainNumbers in
// bench/column_reader_bench.cpp keeps it, against the digit-by-digit loop and DecimalParse.
class TPlainNumberReader {
 public:
  explicit TPlainNumberReader(std::string_view ThousandSeparator)
      : ThousandSeparator(ThousandSeparator), PlainNumbers(ReadsPlainNumbers(ThousandSeparator)) {}

  // Whether DecimalParse reads every plain number with ThousandSeparator: not when the
  // separator can stand in one, since a text holding it is refused.
  static bool ReadsPlainNumbers(std::string_view ThousandSeparator) {
    return ThousandSeparator.empty() || ThousandSeparator == "." ||
           ThousandSeparator.find_first_of("-.0123456789") == std::string_view::npos;
  }

  // False when DecimalParse refuses Text. The bytes of the row around Text, from Begin to End,
  // can be read. (No std::optional here: on this hot path its flag and value, written apart and
  // read back together, stall the processor.)
  [[gnu::always_inline]] bool Read(std::string_view Text, const char* Begin, const char* End,
                                   double& Value) const {
    if (PlainNumbers && ReadPlain(Text, Begin, End, Value)) return true;
    const auto Parsed = DecimalParse(Text, ThousandSeparator);
    if (Parsed) Value = *Parsed;
    return Parsed.has_value();
  }

  // Count (1 to 8) digits in the low bytes of Word, in text order, as a number. False when a
  // byte is not a digit.
  static bool ReadEightDigits(std::uint64_t Word, std::size_t Count, std::uint64_t& Number) {
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    constexpr std::uint64_t kSixes = 0x0606060606060606ULL;
    const std::uint64_t Mask = Count == 8 ? ~0ULL : (1ULL << (8 * Count)) - 1;
    // A digit is 0x30 to 0x39: high nibble 3, and still 3 once 6 is added.
    if ((Word & kHighNibbles & Mask) != (kZeros & Mask) ||
        ((Word + kSixes) & kHighNibbles & Mask) != (kZeros & Mask))
      return false;
    // Leading zeros in front, then pairs, fours and eights of digits combined.
    std::uint64_t Chunk = (Word & Mask) << (8 * (8 - Count));
    Chunk = ((Chunk & 0x0F000F000F000F00ULL) >> 8) + (Chunk & 0x000F000F000F000FULL) * 10;
    Chunk = ((Chunk & 0x00FF000000FF0000ULL) >> 16) + (Chunk & 0x000000FF000000FFULL) * 100;
    Chunk = ((Chunk & 0x0000FFFF00000000ULL) >> 32) + (Chunk & 0x000000000000FFFFULL) * 10000;
    Number = Chunk;
    return true;
  }

  // The plain form read one digit at a time: the fall-back of ReadPlain, and what its word
  // reading is tested against. False for any other text.
  static bool ReadPlainByDigit(std::string_view Text, double& Value);

  // An optional '-' and up to 8 digits, read as one word: the eight bytes from the digits on, or
  // those that end with them (the last field of a row), whichever lie inside the row; any other
  // plain number digit by digit. False when Text is not plain.
  [[gnu::always_inline]] static bool ReadPlain(std::string_view Text, const char* Begin,
                                               const char* End, double& Value) {
    if constexpr (std::endian::native == std::endian::little) {
      const bool Negative = !Text.empty() && Text.front() == '-';
      const char* const Digits = Text.data() + (Negative ? 1 : 0);
      const char* const DigitsEnd = Text.data() + Text.size();
      const auto Count = static_cast<std::size_t>(DigitsEnd - Digits);
      if (Count >= 1 && Count <= 8) {
        std::uint64_t Word = 0;
        bool Loaded = true;
        if (End - Digits >= 8) {
          std::memcpy(&Word, Digits, sizeof Word);
        } else if (DigitsEnd - Begin >= 8) {
          std::memcpy(&Word, DigitsEnd - 8, sizeof Word);
          Word >>= 8 * (8 - Count);
        } else {
          Loaded = false;
        }
        std::uint64_t Whole = 0;
        if (Loaded && ReadEightDigits(Word, Count, Whole)) {
          const auto Magnitude = static_cast<double>(Whole);
          Value = Negative ? -Magnitude : Magnitude;
          return true;
        }
      }
    }
    return ReadPlainByDigit(Text, Value);
  }

 private:
  std::string_view ThousandSeparator;
  bool PlainNumbers;
};

// Integer text to a 32-bit signed value: leading blanks and tabs, an optional sign, an optional
// base mark ('$', 'x', "0x" hexadecimal; '&' octal; '%' binary), then digits to the end. A
// number beyond 64 bits is refused; otherwise its low 32 bits are the value.
std::optional<std::int32_t> IntegerParse(std::string_view Text);

// The separator as the program uses it: the space-like separators (no-break, en, em, thin and
// narrow no-break spaces) become a plain blank; anything else is kept as it is.
std::string NormaliseThousandSeparator(std::string_view Separator);

// The thousands separator of the process locale's LC_NUMERIC category (from the environment),
// normalised. Leaves the process locale untouched.
std::string ThousandSeparatorFromLocale();

// Length of the well-formed UTF-8 character at the start of Text (no overlong form, no surrogate,
// nothing above U+10FFFF), or 0 when Text does not start with one.
std::size_t Utf8CharacterLength(std::string_view Text);

// True when Text is exactly one well-formed UTF-8 character.
bool IsOneUtf8Character(std::string_view Text);

// True when the whole of Text is well-formed UTF-8.
bool IsValidUtf8(std::string_view Text);

// True when Separator can be a thousands separator the numbers are read with: empty, or one
// well-formed UTF-8 character that cannot be part of a number (a digit, a sign or an exponent
// would be read into the values or cut them) and is no control character (a line break would cut
// the results rows). '.' is German's and many other locales' separator, and is taken.
bool IsUsableSeparator(std::string_view Separator);

}  // namespace nocturo
