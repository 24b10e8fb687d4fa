#include "common/time_utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "common/nocturo_error.h"
#include "common/number_conversion.h"
#include "common/parsers.h"

namespace nocturo {

namespace {

// Hours, minutes, seconds and milliseconds; -1 stands for a field that cannot be read.
std::array<std::int64_t, 4> TimeFields(std::string_view Text) {
  std::string Cleaned;
  Cleaned.reserve(Text.size());
  for (const char C : Text) {
    if (C == '[' || C == ']') continue;
    Cleaned += C == '.' ? ':' : C;
  }
  std::array<std::int64_t, 4> Values{-1, -1, -1, -1};
  const std::string_view Rest(Cleaned);
  std::size_t Start = 0;
  for (std::size_t Field = 0; Field < 4; ++Field) {
    if (Start > Rest.size()) break;
    const std::size_t Colon = Rest.find(':', Start);
    const std::string_view Piece = Rest.substr(
        Start, Colon == std::string_view::npos ? std::string_view::npos : Colon - Start);
    if (const auto Value = IntegerParse(Piece)) Values[Field] = *Value;
    // Tangra writes ".ff" or ".f" when its timing is coarser: hundredths or tenths of a second.
    if (Field == 3 && (Piece.size() == 1 || Piece.size() == 2) && Values[3] >= 0 &&
        Piece.find_first_not_of("0123456789") == std::string_view::npos)
      Values[3] *= Piece.size() == 1 ? 100 : 10;
    if (Colon == std::string_view::npos) {
      Start = Rest.size() + 1;
    } else {
      Start = Colon + 1;
    }
  }
  return Values;
}

void CheckRange(std::int64_t Value, std::int64_t High, const char* Name, std::string_view Text) {
  if (Value < 0 || Value > High)
    throw TNocturoError("Invalid time \"" + std::string(Text) + "\": " + Name + " " +
                        std::to_string(Value) + " is outside 0 to " + std::to_string(High) + ".");
}

// Seconds since midnight of a time of day given in whole milliseconds. Each step rounds to the
// nearest double, in this order; the Julian date's magnitude is what rounds the time of day, and
// the results must carry that rounding.
double SecondsOfDay(std::int64_t Milliseconds) {
  const double N = static_cast<double>(Milliseconds);
  const double DayFraction = N / 86400000.0;
  const double DayCount = 2.0 + DayFraction;
  const double Fraction = DayCount - 2.0;
  const double JulianDate = 2415020.5 + Fraction;
  double Result = JulianDate - 2415020.5;
  Result *= 24.0;
  Result *= 60.0;
  Result *= 60.0;
  return Result;
}

// Tangra's own form "[HH:mm:ss.fff]" in range, read without the general path's copies: the
// checks meet one per data row. Nothing for any other text.
std::optional<std::int64_t> TangraMilliseconds(std::string_view Text) {
  if (Text.size() != 14 || Text[0] != '[' || Text[3] != ':' || Text[6] != ':' || Text[9] != '.' ||
      Text[13] != ']')
    return std::nullopt;
  std::int64_t Digits[9];
  static constexpr std::size_t kDigitAt[9] = {1, 2, 4, 5, 7, 8, 10, 11, 12};
  for (std::size_t I = 0; I < 9; ++I) {
    const char C = Text[kDigitAt[I]];
    if (C < '0' || C > '9') return std::nullopt;
    Digits[I] = C - '0';
  }
  const std::int64_t Hours = Digits[0] * 10 + Digits[1];
  const std::int64_t Minutes = Digits[2] * 10 + Digits[3];
  const std::int64_t Seconds = Digits[4] * 10 + Digits[5];
  if (Hours > 23 || Minutes > 59 || Seconds > 59) return std::nullopt;  // the general path says why
  return Hours * 3600000 + Minutes * 60000 + Seconds * 1000 + Digits[6] * 100 + Digits[7] * 10 +
         Digits[8];
}

}  // namespace

double TimeToSeconds(std::string_view Text) {
  if (const auto Milliseconds = TangraMilliseconds(Text)) return SecondsOfDay(*Milliseconds);

  const auto [Hours, Minutes, Seconds, Milliseconds] = TimeFields(Text);
  if (Hours == -1 || Minutes == -1 || Seconds == -1 || Milliseconds == -1) return -1;
  CheckRange(Hours, 23, "hour", Text);
  CheckRange(Minutes, 59, "minute", Text);
  CheckRange(Seconds, 59, "second", Text);
  CheckRange(Milliseconds, 999, "millisecond", Text);
  return SecondsOfDay(Hours * 3600000 + Minutes * 60000 + Seconds * 1000 + Milliseconds);
}

std::optional<double> ExactSecondsOfDay(std::string_view Text) {
  if (Text.size() >= 2 && Text.front() == '[' && Text.back() == ']')
    Text = Text.substr(1, Text.size() - 2);
  // Whole hours, minutes and seconds, then the fraction's digits as a whole number.
  std::int64_t Fields[3] = {0, 0, 0};
  for (std::size_t Field = 0; Field < 3; ++Field) {
    const std::size_t Length = std::min(Text.find_first_not_of("0123456789"), Text.size());
    if (Length == 0 || Length > 2) return std::nullopt;
    Fields[Field] = (Length == 1) ? Text[0] - '0' : (Text[0] - '0') * 10 + (Text[1] - '0');
    Text.remove_prefix(Length);
    if (Field < 2) {
      if (Text.empty() || Text.front() != ':') return std::nullopt;
      Text.remove_prefix(1);
    }
  }
  if (Fields[0] > 23 || Fields[1] > 59 || Fields[2] > 59) return std::nullopt;
  if (!Text.empty() && Text.front() != '.') return std::nullopt;
  const std::string_view Digits = Text.empty() ? Text : Text.substr(1);
  if (Digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::int64_t Whole = Fields[0] * 3600 + Fields[1] * 60 + Fields[2];
  if (Digits.size() > 9) {
    // Below the nanosecond the digits still count: the decimal as text, rounded once by the
    // conversion.
    const std::string Decimal = std::to_string(Whole) + "." + std::string(Digits);
    double Seconds = 0;
    ReadDouble(Decimal.data(), Decimal.data() + Decimal.size(), Seconds);
    return Seconds;
  }
  std::int64_t Fraction = 0, Scale = 1;
  for (const char C : Digits) {
    Fraction = Fraction * 10 + (C - '0');
    Scale *= 10;
  }
  // Whole nanoseconds fit a 64-bit count; one division rounds the sum once.
  const std::int64_t Nanoseconds = Whole * 1000000000 + Fraction * (1000000000 / Scale);
  return static_cast<double>(Nanoseconds) / 1e9;
}

std::string GetCameraName(const TTextLines& Lines) {
  if (Lines.size() < 8)
    throw TNocturoError("The CSV file has " + std::to_string(Lines.size()) +
                        " lines; its header needs at least 8 to name the camera.");
  const std::string_view Line = Lines[7];
  const std::string_view First = FieldAt(Line, 0);
  return std::string(FieldAt(Line, First.find('.') != std::string_view::npos ? 8 : 9));
}

}  // namespace nocturo
