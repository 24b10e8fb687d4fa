#include "number_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nocturo {

namespace {

// A finite double as its shortest decimal digits: Value = 0.Digits x 10^(Exponent + 1), that is
// the first digit stands at 10^Exponent.
struct TDecimalDigits {
  bool Negative = false;
  std::string Digits;  // no leading zero, except "0" for zero
  int Exponent = 0;
};

TDecimalDigits ShortestDigits(double Value) {
  char Buffer[64];
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific);
  const std::string_view Text(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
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
  if (Decimal.Digits.size() > 15) {
    const bool RoundUp = Decimal.Digits[15] >= '5';
    Decimal.Digits.resize(15);
    if (RoundUp && IncrementDigits(Decimal.Digits)) {
      Decimal.Digits.pop_back();
      ++Decimal.Exponent;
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

}  // namespace nocturo
