#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "checks/check_descriptor.h"

namespace nocturo {

// What a drawing program needs to draw the chart of one run.
struct TChartRequest {
  std::string Check;  // the check's command name, as TCheckDescriptor has it
  std::string Title;  // shown above the chart, e.g. the input's file name
  TCheckFigure Figure;
};

// What the reader takes at most: a request beyond them is refused before what it asks for is
// built, so a wrong or hostile request cannot take the memory or the time of a whole machine.
//
// The request of a 1,000,000-frame run is 6 MB (occulted signal, frames packed), 13 MB
// (acquisition delay, three LEDs) or 19 MB (timestamps, whose intervals seldom pack): 512 MiB
// leaves room for runs at the series limit below, and for the numbers written out in full.
inline constexpr std::size_t kMaxChartRequestBytes = std::size_t{512} << 20;
// A series holds at most one point per row of the recording. Ten million is ten times the
// longest recordings of the benchmarks: 55 hours of video at 50 frames a second, a CSV export of
// half a gigabyte or more. It keeps a packed series of a few bytes from asking for gigabytes.
inline constexpr std::size_t kMaxChartSeriesPoints = 10'000'000;
// The title (a file name), the check's name and an LED's error message are a line each.
inline constexpr std::size_t kMaxChartTextBytes = 4096;
// The acquisition-delay check reads one to three LEDs.
inline constexpr std::size_t kMaxChartLeds = 3;

struct TChartRequestLimits {
  std::size_t Bytes = kMaxChartRequestBytes;
  std::size_t SeriesPoints = kMaxChartSeriesPoints;
  std::size_t TextBytes = kMaxChartTextBytes;
};

// The request as one JSON document. Doubles keep their full precision; not-a-number and the
// infinities, which JSON lacks, are written as the strings "NaN", "Inf" and "-Inf". Long series
// are packed into one string of numbers each, or into {"First","Step","Count"} when evenly
// spaced, so a million points stay quick to write and read.
std::string ChartRequestToJson(const TChartRequest& Request);

// The request back from its JSON document. Throws TNocturoError naming what is wrong when the
// text is not such a document, when the check does not match the figure, and when the request
// goes beyond Limits (or holds more JSON values or nesting than a request has). Every
// not-a-number comes back as the same quiet one.
TChartRequest ChartRequestFromJson(std::string_view Json, const TChartRequestLimits& Limits = {});

}  // namespace nocturo
