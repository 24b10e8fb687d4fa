#pragma once

#include "checks/check_descriptor.h"

namespace nocturo::charts {

// The series of one run of any of the checks.
using TChartFigure = TCheckFigure;

}  // namespace nocturo::charts
