#pragma once

#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// The series a chart of one occulted-signal run draws, kept during the check's one pass.
struct TCosFigure {
  std::string FileName;  // the input's file name, without its folder
  // One point per data row, in file order: the row's frame number and its signal minus
  // background; the value is not-a-number where the row was set aside, so a line shows a gap.
  std::vector<double> Frames;
  std::vector<double> Values;
  // The levels of the report (not-a-number when the run had no kept value).
  double MagDrop = std::numeric_limits<double>::quiet_NaN();
  double Mean = std::numeric_limits<double>::quiet_NaN();
  double Threshold2Sigma = std::numeric_limits<double>::quiet_NaN();
  double Threshold3Sigma = std::numeric_limits<double>::quiet_NaN();
  double Occulted = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace nocturo
