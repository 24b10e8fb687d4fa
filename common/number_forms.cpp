#include "common/number_forms.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/number_conversion.h"

namespace nocturo {

namespace {

// A finite double as its shortest decimal digits: Value = 0.Digits x 10^(Exponent + 1), that is
// the first digit stands at 10^Exponent.
struct TDecimalDigits {
  bool Negative = false;
  std::string Digits;  // no leading zero, except "0" for zero
  int Exponent = 0;
};

// Reads the digits and the exponent of a text of std::to_chars' scientific form.
TDecimalDigits ScientificDigits(std::string_view Text) {
  TDecimalDigits Decimal;
  std::size_t I = 0;
  if (Text[I] == '-') Decimal.Negative = true, ++I;
  const std::size_t E = Text.find('e');
  for (; I < E; ++I)
    if (Text[I] != '.') Decimal.Digits.push_back(Text[I]);
  std::from_chars(Text.data() + E + 1 + (Text[E + 1] == '+' ? 1 : 0), Text.data() + Text.size(),
                  Decimal.Exponent);
  return Decimal;
}

TDecimalDigits ShortestDigits(double Value) {
  char Buffer[64];
  const auto Result =
      WriteShortestScientific(Buffer, Buffer + sizeof Buffer, Value);
  return ScientificDigits(std::string_view(Buffer, static_cast<std::size_t>(Result.ptr - Buffer)));
}

// The exact binary value rounded to 15 significant digits (correctly rounded, ties to even).
TDecimalDigits CorrectlyRounded15Digits(double Value) {
  char Buffer[64];
  const auto Result =
      WriteScientific(Buffer, Buffer + sizeof Buffer, Value, 14);
  return ScientificDigits(std::string_view(Buffer, static_cast<std::size_t>(Result.ptr - Buffer)));
}

// True when |Value| lies exactly halfway between two 15-digit decimals whose first digit stands
// at 10^Exponent, that is when 2 |Value| 10^(14 - Exponent) is an odd integer. With
// |Value| = M 2^B (M odd) that product is M 5^q 2^(B + q + 1) for q = 14 - Exponent.
bool IsTieAt15Digits(double Value, int Exponent) {
  int BinaryExponent = 0;
  const double Fraction = std::frexp(std::fabs(Value), &BinaryExponent);
  std::uint64_t Mantissa = static_cast<std::uint64_t>(std::ldexp(Fraction, 53));
  if (Mantissa == 0) return false;
  const int Zeros = std::countr_zero(Mantissa);
  Mantissa >>= Zeros;
  const int Binary = BinaryExponent - 53 + Zeros;
  const int Q = 14 - Exponent;
  if (Binary + Q + 1 != 0) return false;
  if (Q >= 0) return true;
  // A negative q divides by 5^-q, which must leave a whole (and so odd) number.
  std::uint64_t Power = 1;
  for (int I = 0; I < -Q; ++I) {
    if (Power > Mantissa / 5) return false;
    Power *= 5;
  }
  return Mantissa % Power == 0;
}

// Adds one to a string of decimal digits; returns true when the carry added a digit in front.
bool IncrementDigits(std::string& Digits) {
  for (auto It = Digits.rbegin(); It != Digits.rend(); ++It) {
    if (*It != '9') {
      ++*It;
      return false;
    }
    *It = '0';
  }
  Digits.insert(Digits.begin(), '1');
  return true;
}

std::string NonFinite(double Value) {
  if (std::isnan(Value)) return "Nan";
  return Value < 0 ? "-Inf" : "Inf";
}

// Digits of |Value| x 10^Decimals rounded to a whole number, halves away from zero, taken from
// the shortest decimal form of Value; no leading zeros but a lone "0".
std::string ScaledRoundedDigits(const TDecimalDigits& Decimal, int Decimals) {
  const long Kept = static_cast<long>(Decimal.Exponent) + 1 + Decimals;  // digits before the point
  const auto Available = static_cast<long>(Decimal.Digits.size());
  if (Kept <= 0) return (Kept == 0 && Decimal.Digits[0] >= '5') ? "1" : "0";
  std::string Whole = Decimal.Digits.substr(0, static_cast<std::size_t>(std::min(Kept, Available)));
  if (Kept > Available) Whole.append(static_cast<std::size_t>(Kept - Available), '0');
  if (Kept < Available && Decimal.Digits[static_cast<std::size_t>(Kept)] >= '5')
    IncrementDigits(Whole);
  const std::size_t First = Whole.find_first_not_of('0');
  return First == std::string::npos ? "0" : Whole.substr(First);
}

}  // namespace

std::string GeneralNumber(double Value) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  TDecimalDigits Decimal = ShortestDigits(Value);
  // A shortest form of up to 15 digits is also the nearest 15-digit decimal (15-digit decimals
  // lie further apart than doubles). A longer one must not be rounded again: round the exact
  // binary value instead, an exact tie going away from zero.
  if (Decimal.Digits.size() > 15) {
    if (IsTieAt15Digits(Value, Decimal.Exponent)) {
      // A tie has exactly 16 digits, ending in 5, and its shortest form is that exact value.
      Decimal.Digits.resize(15);
      if (IncrementDigits(Decimal.Digits)) {
        Decimal.Digits.pop_back();
        ++Decimal.Exponent;
      }
    } else {
      Decimal = CorrectlyRounded15Digits(Value);
    }
  }
  while (Decimal.Digits.size() > 1 && Decimal.Digits.back() == '0') Decimal.Digits.pop_back();

  std::string Text = Decimal.Negative ? "-" : "";
  const std::string& D = Decimal.Digits;
  const int E = Decimal.Exponent;
  if (Value != 0 && (E < -5 || E >= 15)) {
    Text += D[0];
    if (D.size() > 1) Text.append(".").append(D, 1);
    Text += 'E';
    Text += std::to_string(E);
    return Text;
  }
  if (E < 0) {
    Text.append("0.").append(static_cast<std::size_t>(-E - 1), '0').append(D);
  } else {
    const auto IntegerDigits = static_cast<std::size_t>(E) + 1;
    if (D.size() <= IntegerDigits) {
      Text.append(D).append(IntegerDigits - D.size(), '0');
    } else {
      Text.append(D, 0, IntegerDigits).append(".").append(D, IntegerDigits);
    }
  }
  return Text;
}

std::string FixedNumber(double Value, int Decimals) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  const TDecimalDigits Decimal = ShortestDigits(Value);
  std::string Digits = ScaledRoundedDigits(Decimal, Decimals);
  const auto Places = static_cast<std::size_t>(Decimals);
  if (Digits.size() <= Places) Digits.insert(0, Places + 1 - Digits.size(), '0');
  if (Places > 0) Digits.insert(Digits.size() - Places, ".");
  return Decimal.Negative ? "-" + Digits : Digits;
}

std::string GroupedNumber(double Value, int Decimals, std::string_view Separator) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  const std::string Fixed = FixedNumber(Value, Decimals);
  const bool Negative = Fixed[0] == '-';
  const std::string_view Unsigned = std::string_view(Fixed).substr(Negative ? 1 : 0);
  const std::size_t Point = std::min(Unsigned.find('.'), Unsigned.size());

  std::string Text;
  if (Negative && Unsigned.find_first_not_of("0.") != std::string_view::npos) Text += '-';
  for (std::size_t I = 0; I < Point; ++I) {
    if (I > 0 && (Point - I) % 3 == 0) Text.append(Separator);
    Text += Unsigned[I];
  }
  Text.append(Unsigned.substr(Point));
  return Text;
}

std::string DecimalText(std::uint64_t Value) {
  std::string Text;
  AppendDecimal(Text, Value);
  return Text;
}

std::string DecimalText(std::int64_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

void AppendDecimal(std::string& Text, std::uint64_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Text.append(Buffer, Result.ptr);
}

}  // namespace nocturo
