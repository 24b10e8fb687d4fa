// TimeToSeconds on any text: -1, a time of day, or a TNocturoError, nothing else. Tangra's
// bracketed form takes a quick path; the same time without its brackets takes the general path,
// and both must agree to the bit. The first nine bytes also make a bracketed time of their own,
// so the quick path is met on most inputs.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/nocturo_error.h"
#include "common/time_utils.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;

std::optional<double> Seconds(std::string_view Text) {
  try {
    const double Value = nocturo::TimeToSeconds(Text);
    Expect(Value == -1 || (Value >= 0 && Value < 86400), "a time outside the day");
    return Value;
  } catch (const nocturo::TNocturoError&) {
    return std::nullopt;
  }
}

bool IsBracketedForm(std::string_view Text) {
  return Text.size() == 14 && Text[0] == '[' && Text[3] == ':' && Text[6] == ':' &&
         Text[9] == '.' && Text[13] == ']';
}

// The bracketed text against the same fields without brackets, read by the general path.
void CompareWithGeneralPath(std::string_view Bracketed) {
  const auto Quick = Seconds(Bracketed);
  const auto General = Seconds(Bracketed.substr(1, 12));
  Expect(Quick.has_value() == General.has_value(), "only one path throws");
  if (Quick) Expect(nocturo::fuzz::SameDouble(*Quick, *General), "the paths differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  Seconds(Text);
  if (IsBracketedForm(Text)) CompareWithGeneralPath(Text);

  if (Size < 9) return 0;
  // Mostly digits, now and then the raw byte.
  std::string Made = "[00:00:00.000]";
  static constexpr std::size_t kDigitAt[9] = {1, 2, 4, 5, 7, 8, 10, 11, 12};
  std::int64_t Milliseconds = 0;
  bool AllDigits = true;
  static constexpr std::int64_t kWeights[9] = {36000000, 3600000, 600000, 60000, 10000,
                                               1000,     100,     10,     1};
  for (std::size_t I = 0; I < 9; ++I) {
    const char C =
        Data[I] < 240 ? static_cast<char>('0' + Data[I] % 10) : static_cast<char>(Data[I]);
    Made[kDigitAt[I]] = C;
    if (C >= '0' && C <= '9')
      Milliseconds += (C - '0') * kWeights[I];
    else
      AllDigits = false;
  }
  CompareWithGeneralPath(Made);
  const bool InRange = AllDigits && Made.substr(1, 2) <= "23" && Made.substr(4, 2) <= "59" &&
                       Made.substr(7, 2) <= "59";
  if (InRange) {
    // The Julian-date rounding moves a time by less than 2^-31 of a day (40 microseconds).
    const auto Value = Seconds(Made);
    Expect(Value && std::fabs(*Value - static_cast<double>(Milliseconds) / 1000) < 5e-5,
           "a time far from its fields");
  }
  return 0;
}
