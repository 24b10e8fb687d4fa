#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace nocturo {

// A timestamp that does not step forward from the one before it: a stamp misread from the video
// or repeated, not a frame lost, whatever label its interval gets. A step back of more than half
// a day is the clock turning over at midnight.
inline bool IsBadStamp(double DeltaMs) {
  return DeltaMs <= 0 && DeltaMs > -43200000.0;
}

// The frames lost in an interval of DeltaMs labelled "Dropped", judged from its length alone: the
// interval over the exposure, rounded, less the one frame it ends with. None for a bad stamp.
std::size_t FramesLostInInterval(double ExposureMs, double DeltaMs);

// The frames lost over a recording, counted from the gaps in its frame numbers between
// consecutive data rows that both have one, and from the length of the dropped intervals where
// they do not. The frame-number step is the smallest step forward between consecutive rows, so
// a recording of fields (n.00, n.50) counts its fields.
class TFramesLost {
 public:
  // The next data row's frame number; NaN (or any other number that is not finite) when its
  // frame text is not a number. True when it and the row before it both have one: their gap is
  // counted, and the row's interval need not be.
  bool AddRow(double Frame) {
    const bool Numbered = std::isfinite(Frame) && std::isfinite(Previous);
    if (Numbered && Frame > Previous) {
      const double Step = Frame - Previous;
      Steps += Step;
      ++StepCount;
      if (Step < SmallestStep) SmallestStep = Step;
    }
    Previous = Frame;
    return Numbered;
  }
  // The frames an interval of a row without a counted gap lost, from its length.
  void AddInterval(double ExposureMs, double DeltaMs) {
    Estimated += FramesLostInInterval(ExposureMs, DeltaMs);
  }
  std::size_t Lost() const;

 private:
  double Previous = std::numeric_limits<double>::quiet_NaN();
  double Steps = 0;  // the steps forward, summed
  std::size_t StepCount = 0;
  double SmallestStep = std::numeric_limits<double>::infinity();
  std::size_t Estimated = 0;
};

}  // namespace nocturo
