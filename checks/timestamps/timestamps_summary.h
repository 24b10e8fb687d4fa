#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace nocturo {

// A row labelled "Dropped", as the results file shows it.
struct TCtsDroppedFrame {
  std::string Frame;  // the row's frame text
  std::string Time;   // its time text
  double DeltaMs = 0;
};

// The figures of one run as numbers, for callers that want more than the report's text. Set by
// the check as it computes them; not-a-number where there was no interval to compute from.
struct TCtsSummary {
  bool Computed = false;  // the statistics were reached
  double ExposureMs = std::numeric_limits<double>::quiet_NaN();
  std::size_t TotalFrames = 0;
  std::size_t StatsFrames = 0;
  double MeanMs = std::numeric_limits<double>::quiet_NaN();
  double StdDevMs = std::numeric_limits<double>::quiet_NaN();
  double MaxMs = std::numeric_limits<double>::quiet_NaN();
  double MinMs = std::numeric_limits<double>::quiet_NaN();
  double Jitter3SigmaMs = std::numeric_limits<double>::quiet_NaN();
  std::size_t JitterCount = 0;
  std::size_t DroppedCount = 0;
  // The frames lost, from the gaps in the frame numbers (TFramesLost), and the intervals of 0 ms
  // or less: stamps misread or repeated, not drops, although labelled "Dropped".
  std::size_t FramesLost = 0;
  std::size_t BadStamps = 0;
  std::size_t Anomalies = 0;                    // unreadable times after the first data row
  std::vector<TCtsDroppedFrame> DroppedFrames;  // in row order
};

}  // namespace nocturo
