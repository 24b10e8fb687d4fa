/*
 * Turns the user's typed detectability settings into a TDetRequest. It reads them in a fixed
 * order: the required duration, then the durations list, baseline, false-alarm rate, trials, seed
 * and frame time. It throws TDetSettingError for the first text it refuses, so later texts go
 * unchecked, and any unset optional text keeps TDetRequest's default. Decimals go through
 * PlainDecimal, which needs the whole text, allows no leading '+' and refuses non-finite values;
 * counts go through WholeNumber, which is unsigned.
 */
#include "checks/detectability/detectability_request.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/number_conversion.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

constexpr std::string_view kSecondsText =
    "a duration in seconds, a positive decimal number with '.' (e.g. 1.2)";

// A plain decimal number ("12", "0.04", "1e-3"), the whole text; nothing for any other text.
std::optional<double> PlainDecimal(std::string_view Text) {
  double Value = 0;
  // Empty text and a leading '+' are refused before parsing, so "+3" is no decimal here even if
  // ReadDouble would take it.
  if (Text.empty() || Text.front() == '+') return std::nullopt;
  const auto [End, Error] =
      ReadDouble(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
  // A partial read such as "1.2s" leaves End short of the text's end and is refused; infinities
  // and NaN are refused too.
  if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value))
    return std::nullopt;
  return Value;
}

std::optional<std::uint64_t> WholeNumber(std::string_view Text) {
  std::uint64_t Value = 0;
  // Unsigned from_chars reports an error for a leading '-' and result_out_of_range above
  // 18446744073709551615, and both are refused.
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  return Value;
}

double PositiveSeconds(std::string_view Text, std::string_view Setting) {
  const auto Value = PlainDecimal(Text);
  // The negated comparison refuses zero and negatives; "0" and "-1" both throw.
  if (!Value || !(*Value > 0)) throw TDetSettingError(Setting, kSecondsText);
  return *Value;
}

std::vector<double> SecondsList(std::string_view Text) {
  constexpr std::string_view kSetting = "--durations";
  constexpr std::string_view kExpected =
      "durations in seconds separated by ',' (e.g. 0.04,0.12,0.2), each a positive decimal "
      "number with '.', at most 63 durations";
  std::vector<double> Values;
  for (;;) {
    // Each piece runs up to the next comma, or to the end when there is none, which also ends the
    // loop. An empty piece, as in "0.04,,0.2" or a trailing comma, fails PlainDecimal and throws.
    const std::size_t Comma = Text.find(',');
    const auto Value = PlainDecimal(Text.substr(0, Comma));
    // The count is checked before the push, so a 64th duration throws while 63 are accepted.
    if (!Value || !(*Value > 0) || Values.size() == 63) throw TDetSettingError(kSetting, kExpected);
    Values.push_back(*Value);
    if (Comma == std::string_view::npos) return Values;
    Text.remove_prefix(Comma + 1);
  }
}

// "FIRST-LAST" ranges separated by ',': two frame numbers each (they may be negative or have
// decimals, as some files number their frames), FIRST not above LAST.
void ReadBaseline(std::string_view Text, TDetRequest& Request) {
  constexpr std::string_view kExpected =
      "FIRST-LAST, the frame numbers of the baseline's first and last frames (e.g. 100-2500), "
      "or several such ranges separated by ',' (e.g. 2-155,172-240)";
  for (;;) {
    const std::size_t Comma = Text.find(',');
    const std::string_view Range = Text.substr(0, Comma);
    // The '-' between the two, not a sign of the first.
    const std::size_t Dash = Range.find('-', Range.empty() ? 0 : 1);
    if (Dash == std::string_view::npos) throw TDetSettingError("--baseline", kExpected);
    const auto First = PlainDecimal(Range.substr(0, Dash));
    const auto Last = PlainDecimal(Range.substr(Dash + 1));
    // FIRST equal to LAST is allowed, a one-frame range.
    if (!First || !Last || *First > *Last) throw TDetSettingError("--baseline", kExpected);
    Request.Baseline.push_back({*First, *Last});
    if (Comma == std::string_view::npos) return;
    Text.remove_prefix(Comma + 1);
  }
}

}  // namespace

TDetRequest ReadDetRequest(const TDetRequestText& Text) {
  TDetRequest Request;
  if (!Text.Duration)
    throw TDetSettingError("--duration",
                           "the predicted duration of the event in seconds (e.g. 1.2)");
  Request.PredictedSeconds = PositiveSeconds(*Text.Duration, "--duration");
  if (Text.Durations) Request.DurationSeconds = SecondsList(*Text.Durations);
  if (Text.Baseline) ReadBaseline(*Text.Baseline, Request);
  if (Text.FalseAlarm) {
    const auto Value = PlainDecimal(*Text.FalseAlarm);
    if (!Value || !(*Value > 0 && *Value <= 0.5))
      throw TDetSettingError("--false-alarm",
                             "a false-alarm rate above 0 and at most 0.5 (e.g. 0.003)");
    Request.FalseAlarm = *Value;
  }
  if (Text.Trials) {
    const auto Value = WholeNumber(*Text.Trials);
    // Zero trials and counts above kDetMaxTrials are refused.
    if (!Value || *Value == 0 || *Value > kDetMaxTrials)
      throw TDetSettingError("--trials", "a whole number of trials from 1 to " +
                                             std::to_string(kDetMaxTrials) + " (e.g. 50000)");
    Request.Trials = static_cast<std::size_t>(*Value);
  }
  if (Text.Seed) {
    const auto Value = WholeNumber(*Text.Seed);
    // Every unsigned 64-bit value, 0 included, is a seed.
    if (!Value) throw TDetSettingError("--seed", "a whole number from 0 to 18446744073709551615");
    Request.Seed = *Value;
  }
  if (Text.FrameTime) {
    const auto Value = PlainDecimal(*Text.FrameTime);
    // The limit is kept in seconds, so it is scaled to milliseconds for the comparison and for the
    // message.
    if (!Value || !(*Value > 0) || *Value > kDetMaxFrameSeconds * 1000)
      throw TDetSettingError("--frame-time",
                             "the time of one frame in milliseconds, a positive decimal number "
                             "with '.' of at most " +
                                 GeneralNumber(kDetMaxFrameSeconds * 1000) + " (an hour; e.g. 40)");
    Request.FrameTimeMs = *Value;
  }
  return Request;
}

}  // namespace nocturo
