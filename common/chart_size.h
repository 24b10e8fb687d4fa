#pragma once

#include <optional>
#include <string_view>

namespace nocturo {

// The size of a drawn chart in pixels.
struct TChartSize {
  int Width = 1600;
  int Height = 900;
  bool operator==(const TChartSize&) const = default;
};

// The largest side of a chart, in pixels: a larger image would take gigabytes to draw.
inline constexpr int kLargestChartSide = 16384;

// "WIDTHxHEIGHT" (the cross may be 'x' or 'X'), each side a whole number of pixels from 1 to
// kLargestChartSide, nothing around it; none for any other text. nocturo-cli and nocturo-chart
// both read their size with it.
std::optional<TChartSize> ParseChartSize(std::string_view Text);

}  // namespace nocturo
