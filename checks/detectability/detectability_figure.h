#pragma once

#include <string>
#include <vector>

#include "checks/detectability/detectability.h"

namespace nocturo {

// What the detectability chart draws: the run's outcome, under the input's name, and the light
// curve it ran on. A chart request carries only the parts the chart shows (the table's durations,
// τ and P, the noise estimate's interval, the histogram, the example observation, the trend and
// the most significant dip); the others come back at their defaults.
struct TDetFigure {
  std::string FileName;  // the input's file name, without its folder
  TDetOutcome Outcome;
  std::vector<double> LightCurve;    // ADU, the values the run read, in frame order
  std::vector<double> FrameNumbers;  // the file's number of each (as many as LightCurve holds)
};

}  // namespace nocturo
