// DecimalParse against the C library's strtod on the same grammar, and its direct reading of
// plain numbers against its own general path (the same digits with an exponent of 0).
// The first byte picks the thousands separator; the rest is the text.
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/parsers.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;
using nocturo::fuzz::SameDouble;

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

bool EqualsNoCase(std::string_view Text, std::string_view Lower) {
  if (Text.size() != Lower.size()) return false;
  for (std::size_t I = 0; I < Text.size(); ++I)
    if ((Text[I] | 0x20) != Lower[I]) return false;
  return true;
}

double StrtodInC(const std::string& Text) {
  static const locale_t C = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return ::strtod_l(Text.c_str(), nullptr, C);
}

struct TReference {
  std::optional<double> Value;
  std::string Trimmed;       // the text without its surrounding blanks and control characters
  bool PlainNumber = false;  // digits and a point only, after the sign
};

// The parser's rules read as plainly as possible, the value left to strtod in the C locale.
TReference Reference(std::string_view Text, std::string_view Separator) {
  TReference Result;
  if (!Separator.empty() && Separator != "." && Text.find(Separator) != std::string_view::npos)
    return Result;
  const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  while (!Text.empty() && Blank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && Blank(Text.back())) Text.remove_suffix(1);
  Result.Trimmed = std::string(Text);

  std::string_view Rest = Text;
  if (!Rest.empty() && (Rest[0] == '+' || Rest[0] == '-')) Rest.remove_prefix(1);
  if (EqualsNoCase(Rest, "inf") || EqualsNoCase(Rest, "nan")) {
    Result.Value = StrtodInC(Result.Trimmed);
    return Result;
  }
  std::size_t I = 0, Digits = 0;
  while (I < Rest.size() && IsDigit(Rest[I])) ++I, ++Digits;
  if (I < Rest.size() && Rest[I] == '.') {
    ++I;
    while (I < Rest.size() && IsDigit(Rest[I])) ++I, ++Digits;
  }
  if (Digits == 0) return Result;
  Result.PlainNumber = I == Rest.size();
  if (I < Rest.size() && (Rest[I] == 'e' || Rest[I] == 'E')) {
    ++I;
    if (I < Rest.size() && (Rest[I] == '+' || Rest[I] == '-')) ++I;
    std::size_t ExponentDigits = 0;
    while (I < Rest.size() && IsDigit(Rest[I])) ++I, ++ExponentDigits;
    if (ExponentDigits == 0) return Result;
  }
  if (I != Rest.size()) return Result;
  Result.Value = StrtodInC(Result.Trimmed);
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  static constexpr std::string_view kSeparators[] = {"", ",", ".", " ", "'", "\xE2\x80\x99"};
  const std::string_view Separator = kSeparators[Data[0] % std::size(kSeparators)];
  const std::string_view Text = nocturo::fuzz::AsText(Data + 1, Size - 1);

  const std::optional<double> Parsed = nocturo::DecimalParse(Text, Separator);
  const TReference Expected = Reference(Text, Separator);
  Expect(Parsed.has_value() == Expected.Value.has_value(), "accepted by one reading only");
  if (!Parsed) return 0;
  Expect(SameDouble(*Parsed, *Expected.Value), "a value other than strtod's");

  if (Expected.PlainNumber) {
    // The exponent sends the same digits down the general path.
    const auto General = nocturo::DecimalParse(Expected.Trimmed + "e0", Separator);
    Expect(General.has_value() && SameDouble(*Parsed, *General),
           "the direct reading differs from the general path");
  }
  return 0;
}
