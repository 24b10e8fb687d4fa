#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// The label of an interval as the results file writes it.
enum class TCtsFigureLabel : std::uint8_t { None, Jitter, Dropped };

// The series a chart of one timestamp run draws, kept during the check's one pass.
struct TCtsFigure {
  std::string FileName;  // the input's file name, without its folder
  double ExposureMs = std::numeric_limits<double>::quiet_NaN();
  // One point per interval, in row order: the frame number of the row that ends it, its
  // ΔTime in milliseconds and its label.
  std::vector<double> Frames;
  std::vector<double> DeltaMs;
  std::vector<TCtsFigureLabel> Labels;
  // The time of day of the row that ends each interval, in seconds, as the check reads it (to
  // 2^-31 of a day). Empty in the requests of earlier versions.
  std::vector<double> Times;
  // Frame numbers of the rows whose time could not be read.
  std::vector<double> UnreadableFrames;
  // The frames the recording lost, as the check counts them (TFramesLost); not-a-number in the
  // requests of earlier versions, whose chart judges them from the intervals.
  double FramesLost = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace nocturo
