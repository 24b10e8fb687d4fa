#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "acquisition_delay/acquisition_delay_figure.h"
#include "occulted_signal/occulted_signal_figure.h"
#include "timestamps/timestamps_figure.h"

namespace nocturo {

// What a drawing program needs to draw the chart of one run.
struct TChartRequest {
  std::string Check;  // "occulted-signal", "timestamps" or "acquisition-delay"
  std::string Title;  // shown above the chart, e.g. the input's file name
  std::variant<TCosFigure, TCtsFigure, TAqdFigure> Figure;
};

// The request as one JSON document. Doubles keep their full precision; not-a-number and the
// infinities, which JSON lacks, are written as the strings "NaN", "Inf" and "-Inf". Long series
// are packed into one string of numbers each, or into {"First","Step","Count"} when evenly
// spaced, so a million points stay quick to write and read.
std::string ChartRequestToJson(const TChartRequest& Request);

// The request back from its JSON document. Throws TNocturoError naming what is wrong when the
// text is not such a document, and when the check does not match the figure.
TChartRequest ChartRequestFromJson(std::string_view Json);

}  // namespace nocturo
