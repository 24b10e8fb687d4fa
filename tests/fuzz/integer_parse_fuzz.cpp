// IntegerParse against a reading of its rules through std::from_chars, and every accepted value
// read back from its decimal text.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/parsers.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Restates the syntax IntegerParse accepts: leading blanks or tabs, one sign, an optional base
// prefix, then digits up to the very end.
std::optional<std::int32_t> Reference(std::string_view Text) {
  while (!Text.empty() && (Text[0] == ' ' || Text[0] == '\t')) Text.remove_prefix(1);
  bool Negative = false;
  if (!Text.empty() && (Text[0] == '+' || Text[0] == '-')) {
    Negative = Text[0] == '-';
    Text.remove_prefix(1);
  }
  int Base = 10;
  // "0x" is tested before a lone 'x', so "0x1F" drops both characters and reads 1F in base 16.
  if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Base = 16;
    Text.remove_prefix(2);
  } else if (!Text.empty() && (Text[0] == '$' || Text[0] == 'x' || Text[0] == 'X')) {
    Base = 16;
    Text.remove_prefix(1);
  } else if (Text.starts_with("&")) {
    Base = 8;
    Text.remove_prefix(1);
  } else if (Text.starts_with("%")) {
    Base = 2;
    Text.remove_prefix(1);
  }
  // Refuses text with no digits, and a second sign after the prefix.
  if (Text.empty() || Text[0] == '-' || Text[0] == '+') return std::nullopt;
  std::uint64_t Magnitude = 0;
  const auto [End, Error] =
      std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude, Base);
  // Refuses trailing characters and magnitudes above 2^64-1, which from_chars reports as out of
  // range.
  if (Error != std::errc{} || End != Text.data() + Text.size()) return std::nullopt;
  const auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Only decimal text is bounded by the int64 range (2^63 for a negative value); hex, octal and
  // binary text may give any 64-bit pattern.
  if (Base == 10 && Magnitude > Largest + (Negative ? 1 : 0)) return std::nullopt;
  // Negation is modulo 2^64 and only the low 32 bits are kept: "-1" gives all ones, which reads as
  // -1; "4294967296" gives 0.
  const std::uint64_t Bits = Negative ? 0 - Magnitude : Magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using nocturo::fuzz::Expect;
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  const auto Parsed = nocturo::IntegerParse(Text);
  Expect(Parsed == Reference(Text), "IntegerParse differs from its reference");
  // Every accepted value, written back as plain decimal, must parse to itself.
  if (Parsed) Expect(nocturo::IntegerParse(std::to_string(*Parsed)) == Parsed, "no round trip");
  return 0;
}
