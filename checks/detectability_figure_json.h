#pragma once

#include <string>

#include "checks/chart_json_io.h"
#include "checks/detectability/detectability_figure.h"

namespace nocturo::chart_json {

// The detectability figure in a chart request, and back: the durations' table as series, the
// histogram's edges and counts, the example observation, the light curve with its frame numbers
// and the few numbers the chart marks (the trend, the noise estimate's interval, the most
// significant dip).
void WriteDetFigure(std::string& Text, const TDetFigure& Figure);
// Throws TNocturoError when a part is missing, malformed, of lengths that do not match or beyond
// the request's limits.
TDetFigure DetFigureOf(const TSeriesReader& Reader, const json& Object);

}  // namespace nocturo::chart_json
