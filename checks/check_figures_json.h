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
// infinities, which JSON lacks, are written as the strings "NaN", "Inf" and "-Inf". A series is
// packed into {"First","Step","Count"} when evenly spaced, else into one string: its numbers in
// text when short; for a long one "runs:" and the First, Step and Count of each evenly spaced
// run, or "base64:" and the bytes of its doubles (IEEE 754, least significant byte first). A
// million points stay quick to write and read. Series added since (times of day, other objects,
// the LEDs of the regression, R² and the delays' spread, the frames lost) may be missing, as in the
// requests of earlier versions, which are read as they were.
std::string ChartRequestToJson(const TChartRequest& Request);

// What a request holds of its figure: the whole of it, or what a picture shows, without the series
// only the window uses (the times of day of its UT axis, the other objects it hides at first).
enum class TChartContent { Whole, Picture };
// The request of Check's run, of Figure, under Title; ChartRequestToJson's JSON document.
std::string ChartRequestToJson(std::string_view Check, std::string_view Title,
                               const TCheckFigure& Figure, TChartContent Content);

// The request back from its JSON document. Throws TNocturoError naming what is wrong when the
// text is not such a document, when the check does not match the figure, and when the request
// goes beyond Limits (or holds more JSON values or nesting than a request has). Every
// not-a-number comes back as the same quiet one.
TChartRequest ChartRequestFromJson(std::string_view Json, const TChartRequestLimits& Limits = {});

}  // namespace nocturo
