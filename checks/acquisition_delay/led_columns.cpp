// Reading the LEDs' Signal and Background fields of the data rows and turning them into values.
//
// This is most of the work of a run: the rows are read eight bytes at a time for their commas,
// each row once for all the LEDs, and the plain numbers Tangra writes are converted directly.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/nocturo_error.h"
#include "common/parsers.h"

namespace nocturo {

namespace {

// Up to three LEDs, two fields each, and the comma that ends the last field.
constexpr std::size_t kMaxCommas = 7;

std::string LineText(std::size_t FileLine) {
  return "Line " + std::to_string(FileLine + 1) + " of the CSV file";
}

std::string TooFewFieldsText(std::size_t FileLine, std::size_t Signal, std::size_t Background) {
  return LineText(FileLine) + " has too few fields: the values are read in fields " +
         std::to_string(Signal) + " and " + std::to_string(Background) + ".";
}

std::string NotANumberText(std::size_t FileLine, std::size_t Field, std::string_view Text) {
  return LineText(FileLine) + ": field " + std::to_string(Field) + " (\"" + std::string(Text) +
         "\") is not a number.";
}

// A field as DecimalParse reads it. Tangra writes plain numbers: an optional '-', digits, maybe a
// '.' and more digits. With at most 15 digits such a number is a whole number below 2^53 divided
// by an exact power of ten, so one division gives the double nearest to the decimal, which is
// DecimalParse's value; every other text goes to DecimalParse itself.
class TFieldReader {
 public:
  explicit TFieldReader(std::string_view ThousandSeparator)
      : ThousandSeparator(ThousandSeparator),
        // A separator that can occur in a plain number would make DecimalParse refuse it.
        PlainNumbers(ThousandSeparator.empty() || ThousandSeparator == "." ||
                     (ThousandSeparator.front() != '-' &&
                      (ThousandSeparator.front() < '0' || ThousandSeparator.front() > '9'))) {}

  // False when DecimalParse refuses the text. The bytes of the row around the text, from Begin
  // to End, can be read. (No std::optional here: on this hot path its flag and value, written
  // apart and read back together, stall the processor.)
  bool Read(std::string_view Text, const char* Begin, const char* End, double& Value) const {
    if (PlainNumbers && Plain(Text, Begin, End, Value)) return true;
    const auto Parsed = DecimalParse(Text, ThousandSeparator);
    if (Parsed) Value = *Parsed;
    return Parsed.has_value();
  }

 private:
  // Count (1 to 8) digits in the low bytes of Word, in text order, as a number: about a third of
  // the work of a digit-by-digit loop. False when a byte is not a digit.
  static bool EightDigits(std::uint64_t Word, std::size_t Count, std::uint64_t& Number) {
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

  // An optional '-' and up to 8 digits, read as one word: the eight bytes from the text on, or
  // those that end with it (the last field of a row), whichever lie inside the row.
  static bool Plain(std::string_view Text, const char* Begin, const char* End, double& Value) {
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
        if (Loaded && EightDigits(Word, Count, Whole)) {
          const auto Magnitude = static_cast<double>(Whole);
          Value = Negative ? -Magnitude : Magnitude;
          return true;
        }
      }
    }
    return PlainByDigit(Text, Value);
  }

  static bool PlainByDigit(std::string_view Text, double& Value) {
    static constexpr double kPowersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool Negative = !Text.empty() && Text.front() == '-';
    std::size_t At = Negative ? 1 : 0;
    std::uint64_t Mantissa = 0;
    std::size_t Digits = 0;
    std::size_t Fraction = 0;
    for (; At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; ++At, ++Digits)
      Mantissa = Mantissa * 10 + static_cast<std::uint64_t>(Text[At] - '0');
    if (Digits == 0) return false;
    if (At < Text.size() && Text[At] == '.') {
      const std::size_t Point = ++At;
      for (; At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; ++At, ++Digits)
        Mantissa = Mantissa * 10 + static_cast<std::uint64_t>(Text[At] - '0');
      Fraction = At - Point;
      if (Fraction == 0) return false;
    }
    if (At != Text.size() || Digits > 15) return false;
    // Whole numbers skip the slow division.
    const double Magnitude = Fraction == 0 ? static_cast<double>(Mantissa)
                                           : static_cast<double>(Mantissa) / kPowersOfTen[Fraction];
    Value = Negative ? -Magnitude : Magnitude;
    return true;
  }

  std::string_view ThousandSeparator;
  bool PlainNumbers;
};

// Positions of the commas numbered From to From + Count - 1 (from 0) of Row, one byte at a time.
std::size_t FindCommasByByte(std::string_view Row, std::size_t From, std::size_t Count,
                             std::size_t* Commas) {
  std::size_t Seen = 0;
  std::size_t Found = 0;
  for (std::size_t At = 0; At < Row.size() && Found < Count; ++At)
    if (Row[At] == ',' && Seen++ >= From) Commas[Found++] = At;
  return Found;
}

// The same, sixteen bytes at a time: the row's commas become one bit per byte, 64 bytes at a
// time, and are taken from the bits. A byte-by-byte scan stalls at every comma.
std::size_t FindCommas(std::string_view Row, std::size_t From, std::size_t Count,
                       std::size_t* Commas) {
#if defined(__SSE2__)
  const char* const Data = Row.data();
  const std::size_t Size = Row.size();
  if (Size < 16) return FindCommasByByte(Row, From, Count, Commas);
  const __m128i Comma = _mm_set1_epi8(',');
  const auto CommaMask = [&](const char* Bytes) {
    const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Block, Comma))));
  };
  std::size_t Seen = 0;
  std::size_t Found = 0;
  for (std::size_t Chunk = 0; Chunk < Size; Chunk += 64) {
    std::uint64_t Bits = 0;
    for (std::size_t At = Chunk; At < Size && At < Chunk + 64; At += 16) {
      // The last bytes: the block that ends with the row, without the bytes already read.
      const std::uint64_t Mask =
          At + 16 <= Size ? CommaMask(Data + At) : CommaMask(Data + Size - 16) >> (At + 16 - Size);
      Bits |= Mask << (At - Chunk);
    }
    for (; Bits != 0 && Seen < From; ++Seen) Bits &= Bits - 1;
    for (; Bits != 0 && Found < Count; Bits &= Bits - 1)
      Commas[Found++] = Chunk + static_cast<std::size_t>(std::countr_zero(Bits));
    if (Found == Count) break;
  }
  return Found;
#else
  return FindCommasByByte(Row, From, Count, Commas);
#endif
}

std::size_t SignalField(int Led) {
  return 2 * static_cast<std::size_t>(Led);
}

// The columns of LEDs FirstLed to LastLed (at most three), each row cut once for all of them.
std::vector<TLedColumn> ReadColumns(const TNocturoState& State,
                                    const std::vector<std::string_view>& Rows, int FirstLed,
                                    int LastLed) {
  const auto Leds = static_cast<std::size_t>(LastLed - FirstLed + 1);
  std::vector<TLedColumn> Columns(Leds);
  double* Values[kMaxCommas / 2];
  for (std::size_t K = 0; K < Leds; ++K) {
    Columns[K].Values.resize(Rows.size());
    Values[K] = Columns[K].Values.data();
  }
  const std::size_t FirstDataLine = std::size_t{State.FrameNoLine} + 1;
  const TFieldReader Reader(State.ThousandSeparator);
  std::size_t Commas[kMaxCommas];
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    const std::string_view Text = Rows[Row];
    const char* const RowEnd = Text.data() + Text.size();
    const std::size_t Found = FindCommas(Text, SignalField(FirstLed) - 1, 2 * Leds + 1, Commas);
    for (std::size_t K = 0; K < Leds; ++K) {
      TLedColumn& Column = Columns[K];
      if (!Column.Error.empty()) continue;
      const std::size_t Signal = SignalField(FirstLed + static_cast<int>(K));
      if (Found < 2 * K + 2) {
        Column.Error = TooFewFieldsText(FirstDataLine + Row, Signal, Signal + 1);
        continue;
      }
      // The commas lie inside the row: no bounds to check.
      const std::size_t End = Found > 2 * K + 2 ? Commas[2 * K + 2] : Text.size();
      const std::string_view SignalText(Text.data() + Commas[2 * K] + 1,
                                        Commas[2 * K + 1] - Commas[2 * K] - 1);
      const std::string_view BackgroundText(Text.data() + Commas[2 * K + 1] + 1,
                                            End - Commas[2 * K + 1] - 1);
      double SignalValue = 0;
      double BackgroundValue = 0;
      if (!Reader.Read(SignalText, Text.data(), RowEnd, SignalValue)) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal, SignalText);
        continue;
      }
      if (!Reader.Read(BackgroundText, Text.data(), RowEnd, BackgroundValue)) {
        Column.Error = NotANumberText(FirstDataLine + Row, Signal + 1, BackgroundText);
        continue;
      }
      Values[K][Row] = SignalValue - BackgroundValue;
    }
  }
  return Columns;
}

}  // namespace

TLigneInfos ReadLigneInfos(std::string_view Row, std::size_t SignalField,
                           std::size_t BackgroundField, std::string_view ThousandSeparator,
                           std::size_t FileLine) {
  const std::vector<std::string_view> Fields = CutFields(Row);
  if (Fields.size() <= std::max(SignalField, BackgroundField))
    throw TNocturoError(TooFewFieldsText(FileLine, SignalField, BackgroundField));
  TLigneInfos Infos{Fields[0], Fields[1], Fields[SignalField], Fields[BackgroundField], 0};
  const auto Signal = DecimalParse(Infos.Signal, ThousandSeparator);
  if (!Signal) throw TNocturoError(NotANumberText(FileLine, SignalField, Infos.Signal));
  const auto Background = DecimalParse(Infos.Background, ThousandSeparator);
  if (!Background) throw TNocturoError(NotANumberText(FileLine, BackgroundField, Infos.Background));
  Infos.Value = *Signal - *Background;
  return Infos;
}

std::vector<TLedColumn> LedColumns(const TNocturoState& State,
                                   const std::vector<std::string_view>& Rows, int Leds) {
  return ReadColumns(State, Rows, 1, Leds);
}

TArrayOfDouble LedValues(const TNocturoState& State, const std::vector<std::string_view>& Rows,
                         int Led) {
  TLedColumn Column = std::move(ReadColumns(State, Rows, Led, Led).front());
  if (!Column.Error.empty()) throw TNocturoError(Column.Error);
  return std::move(Column.Values);
}

}  // namespace nocturo
