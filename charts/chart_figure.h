#pragma once

#include <variant>

#include "acquisition_delay/acquisition_delay_figure.h"
#include "occulted_signal/occulted_signal_figure.h"
#include "timestamps/timestamps_figure.h"

namespace nocturo::charts {

// The series of one run of any of the three checks.
using TChartFigure = std::variant<TCosFigure, TCtsFigure, TAqdFigure>;

}  // namespace nocturo::charts
