#include "checks/timestamps/frames_lost.h"

namespace nocturo {

namespace {

// Beyond any recording: a count past it comes from frame numbers or times far off the others.
constexpr double kMostFrames = 1e15;

std::size_t WholeFrames(double Frames) {
  if (!(Frames >= 1)) return 0;
  return static_cast<std::size_t>(Frames < kMostFrames ? Frames : kMostFrames);
}

}  // namespace

std::size_t FramesLostInInterval(double ExposureMs, double DeltaMs) {
  if (!(ExposureMs > 0) || IsBadStamp(DeltaMs) || DeltaMs < 2 * ExposureMs) return 0;
  return WholeFrames(std::round(DeltaMs / ExposureMs) - 1);
}

std::size_t TFramesLost::Lost() const {
  if (StepCount == 0) return Estimated;
  // Every step is a whole number of the smallest one: their sum in such steps, less one per step.
  return Estimated + WholeFrames(std::round(Steps / SmallestStep) - static_cast<double>(StepCount));
}

}  // namespace nocturo
