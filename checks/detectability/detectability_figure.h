#pragma once

#include <string>

#include "checks/detectability/detectability.h"

namespace nocturo {

// What the detectability chart draws: the run's outcome, under the input's name. A chart request
// carries only the parts the chart shows (the table's durations, τ and P, the histogram and the
// example observation); the others come back at their defaults.
struct TDetFigure {
  std::string FileName;  // the input's file name, without its folder
  TDetOutcome Outcome;
};

}  // namespace nocturo
