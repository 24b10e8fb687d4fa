#include "common/number_conversion.h"

#if defined(NOCTURO_NUMBER_LIBRARIES)

// Header-only: the WebAssembly build has no compiled {fmt} to link with.
#define FMT_HEADER_ONLY
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>

namespace nocturo::number_libraries {

namespace {

// The shortest digits that read back as a finite value: Value = ±0.Digits × 10^(Exponent + 1),
// that is the first digit stands at 10^Exponent; no trailing zeros but a lone "0" for zero.
struct TShortest {
  bool Negative = false;
  char Digits[24] = {};
  int Count = 0;
  int Exponent = 0;
};

// From {fmt}'s shortest form ("-1234.5", "0.00012", "1e-05", "1.5e+20"), which it writes in
// plain or scientific notation by rules of its own: only its digits and their place are taken.
TShortest ShortestOf(double Value) {
  char Text[40];
  const char* const End = fmt::format_to(Text, FMT_COMPILE("{}"), Value);
  TShortest Shortest;
  const char* At = Text;
  if (*At == '-') Shortest.Negative = true, ++At;
  int Before = 0;  // digits before the point
  bool Point = false, Significant = false;
  for (; At < End && *At != 'e'; ++At) {
    if (*At == '.') {
      Point = true;
      continue;
    }
    if (!Point) ++Before;
    if (*At == '0' && !Significant) {
      --Before;  // a leading zero moves the first digit one place down
      continue;
    }
    Significant = true;
    Shortest.Digits[Shortest.Count++] = *At;
  }
  if (At < End) {
    int Exponent = 0;
    std::from_chars(At + 1 + (At[1] == '+' ? 1 : 0), End, Exponent);
    Before += Exponent;
  }
  while (Shortest.Count > 0 && Shortest.Digits[Shortest.Count - 1] == '0') --Shortest.Count;
  if (Shortest.Count == 0) {
    Shortest.Digits[Shortest.Count++] = '0';
    Before = 1;
  }
  Shortest.Exponent = Before - 1;
  return Shortest;
}

std::to_chars_result CopyOut(const char* Text, std::size_t Size, char* First, char* Last) {
  if (static_cast<std::size_t>(Last - First) < Size) return {Last, std::errc::value_too_large};
  return {std::copy(Text, Text + Size, First), std::errc()};
}

// "inf", "-inf", "nan", "-nan", as the standard functions write them.
std::to_chars_result NonFinite(char* First, char* Last, double Value) {
  const bool Negative = std::signbit(Value);
  const char* const Text =
      std::isnan(Value) ? (Negative ? "-nan" : "nan") : (Negative ? "-inf" : "inf");
  return CopyOut(Text, std::char_traits<char>::length(Text), First, Last);
}

// The scientific form of the shortest digits: "d.ddde+XX", at least two exponent digits.
std::size_t WriteScientificForm(const TShortest& Shortest, char* Out) {
  char* const Start = Out;
  if (Shortest.Negative) *Out++ = '-';
  *Out++ = Shortest.Digits[0];
  if (Shortest.Count > 1) {
    *Out++ = '.';
    Out = std::copy(Shortest.Digits + 1, Shortest.Digits + Shortest.Count, Out);
  }
  *Out++ = 'e';
  *Out++ = Shortest.Exponent < 0 ? '-' : '+';
  const int Magnitude = std::abs(Shortest.Exponent);
  if (Magnitude < 10) *Out++ = '0';
  Out = std::to_chars(Out, Out + 4, Magnitude).ptr;
  return static_cast<std::size_t>(Out - Start);
}

// The plain form, or 0 when it would be longer than Limit characters. A whole number is written
// exactly, as printf's "%.0f" writes it, which beyond 2^53 may differ from the shortest digits
// followed by zeros.
std::size_t WritePlainForm(const TShortest& Shortest, double Value, std::size_t Limit, char* Out) {
  const std::size_t Sign = Shortest.Negative ? 1 : 0;
  const int E = Shortest.Exponent, Count = Shortest.Count;
  if (E >= Count - 1) {
    if (Sign + static_cast<std::size_t>(E) + 1 > Limit) return 0;
    return static_cast<std::size_t>(fmt::format_to(Out, FMT_COMPILE("{:.0f}"), Value) - Out);
  }
  const std::size_t Size = E >= 0 ? Sign + static_cast<std::size_t>(Count) + 1
                                  : Sign + 2 + static_cast<std::size_t>(-E - 1 + Count);
  if (Size > Limit) return 0;
  char* At = Out;
  if (Shortest.Negative) *At++ = '-';
  if (E >= 0) {
    At = std::copy(Shortest.Digits, Shortest.Digits + E + 1, At);
    *At++ = '.';
    std::copy(Shortest.Digits + E + 1, Shortest.Digits + Count, At);
  } else {
    *At++ = '0';
    *At++ = '.';
    At = std::fill_n(At, -E - 1, '0');
    std::copy(Shortest.Digits, Shortest.Digits + Count, At);
  }
  return Size;
}

// True when the text read up to End has a digit other than 0 before its exponent.
bool HasNonZeroDigit(const char* First, const char* End) {
  for (; First < End && *First != 'e' && *First != 'E'; ++First)
    if (*First >= '1' && *First <= '9') return true;
  return false;
}

fast_float::chars_format FastFloatFormat(std::chars_format Format) {
  switch (Format) {
    case std::chars_format::scientific:
      return fast_float::chars_format::scientific;
    case std::chars_format::fixed:
      return fast_float::chars_format::fixed;
    default:
      return fast_float::chars_format::general;
  }
}

}  // namespace

std::from_chars_result ReadDouble(const char* First, const char* Last, double& Value,
                                  std::chars_format Format) {
  double Read = 0;
  const auto Result = fast_float::from_chars(First, Last, Read, FastFloatFormat(Format));
  if (Result.ec != std::errc()) return {Result.ptr, Result.ec};
  // fast_float rounds a number beyond the doubles to infinity or zero; the standard refuses it.
  const bool Infinity = std::isinf(Read) && HasNonZeroDigit(First, Result.ptr);
  const bool Underflow = Read == 0 && HasNonZeroDigit(First, Result.ptr);
  if (Infinity || Underflow) return {Result.ptr, std::errc::result_out_of_range};
  Value = Read;
  return {Result.ptr, std::errc()};
}

std::to_chars_result WriteShortest(char* First, char* Last, double Value) {
  if (!std::isfinite(Value)) return NonFinite(First, Last, Value);
  const TShortest Shortest = ShortestOf(Value);
  char Scientific[40], Plain[40];
  const std::size_t ScientificSize = WriteScientificForm(Shortest, Scientific);
  const std::size_t PlainSize = WritePlainForm(Shortest, Value, ScientificSize, Plain);
  return PlainSize > 0 ? CopyOut(Plain, PlainSize, First, Last)
                       : CopyOut(Scientific, ScientificSize, First, Last);
}

std::to_chars_result WriteShortestScientific(char* First, char* Last, double Value) {
  if (!std::isfinite(Value)) return NonFinite(First, Last, Value);
  char Scientific[40];
  return CopyOut(Scientific, WriteScientificForm(ShortestOf(Value), Scientific), First, Last);
}

std::to_chars_result WriteScientific(char* First, char* Last, double Value, int Precision) {
  if (!std::isfinite(Value)) return NonFinite(First, Last, Value);
  const auto Result =
      fmt::format_to_n(First, static_cast<std::size_t>(Last - First), "{:.{}e}", Value, Precision);
  if (Result.size > static_cast<std::size_t>(Last - First))
    return {Last, std::errc::value_too_large};
  return {Result.out, std::errc()};
}

}  // namespace nocturo::number_libraries

#endif
