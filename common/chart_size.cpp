/*
 * Reads a chart size written as "WIDTHxHEIGHT". The text is split at the first 'x' or 'X', and
 * each side must be a complete decimal integer from 1 to kLargestChartSide; any failure gives no
 * size at all.
 */
#include "common/chart_size.h"

#include <charconv>

namespace nocturo {

namespace {

std::optional<int> ChartSide(std::string_view Text) {
  int Value = 0;
  // from_chars accepts no whitespace and no '+'. An empty side or an overflowing number yields an
  // error, so "x900" and "99999999999x1" are both rejected.
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  // A leading '-' does parse, but this range check then rejects the side.
  if (Value < 1 || Value > kLargestChartSide) return std::nullopt;
  return Value;
}

}  // namespace

std::optional<TChartSize> ParseChartSize(std::string_view Text) {
  const std::size_t Cross = Text.find_first_of("xX");
  if (Cross == std::string_view::npos) return std::nullopt;
  const auto Width = ChartSide(Text.substr(0, Cross));
  // Only the first cross splits the text: in "10x20x30" the height "20x30" stops parsing early and
  // fails the end check.
  const auto Height = ChartSide(Text.substr(Cross + 1));
  if (!Width || !Height) return std::nullopt;
  return TChartSize{*Width, *Height};
}

}  // namespace nocturo
