#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace nocturo {

// The three text forms of the reports and results files. '.' is the decimal point whatever the
// locale. Non-finite values are written "Nan", "Inf" and "-Inf" by all three.

// The exact value rounded to 15 significant digits (an exact tie away from zero), without
// trailing zeros; exponent form ("1E-6", "1.5E20") below 0.00001 or from 10^15 on.
std::string GeneralNumber(double Value);

// Fixed-point with exactly Decimals digits after '.': the shortest decimal form of the value
// rounded with halves away from zero. A negative value keeps its '-' even when it rounds to zero.
std::string FixedNumber(double Value, int Decimals);

// FixedNumber with the integer digits grouped by thousands with Separator; a '-' before digits
// that are all zero is dropped.
std::string GroupedNumber(double Value, int Decimals, std::string_view Separator);

// The digits of a whole number, '-' in front of a negative one; no grouping, no '+'.
std::string DecimalText(std::uint64_t Value);
std::string DecimalText(std::int64_t Value);
// Any other unsigned whole number: a std::size_t where it is narrower than 64 bits (WebAssembly).
template <std::unsigned_integral TUnsigned>
requires(!std::same_as<TUnsigned, std::uint64_t>) std::string DecimalText(TUnsigned Value) {
  return DecimalText(std::uint64_t{Value});
}
// Adds the digits of Value at the end of Text.
void AppendDecimal(std::string& Text, std::uint64_t Value);

}  // namespace nocturo
