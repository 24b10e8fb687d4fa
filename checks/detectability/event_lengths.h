#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nocturo {

// A duration within this many frames of a whole number of frames is that whole number.
inline constexpr double kDetWholeFrameTolerance = 1e-6;
// A prediction within this many frames of a point of the grid takes that point's place.
inline constexpr double kDetGridMergeFrames = 0.01;
// Points of the duration grid around a predicted duration (before the prediction is added).
inline constexpr std::size_t kDetGridPoints = 16;
// The grid reaches at least this many frames, so a short prediction still gets a useful table.
inline constexpr std::size_t kDetGridMinFrames = 16;

// One event duration as the run sees it. Every event starts at a uniformly random time, whole
// numbers of frames too: its first and last frames are partly covered.
struct TDetEventLength {
  double Seconds = 0;
  double Frames = 0;         // Seconds over the frame time; exact when WholeFrames
  bool WholeFrames = false;  // a whole number of frames, to a millionth of a frame
  std::size_t Window = 1;    // frames of the sliding window: Frames rounded, at least 1
  std::uint32_t Key = 0;     // DurationKey(Seconds)
};

// Throws TNocturoError for a duration that is not positive and finite, or longer than
// FrameCount - 1 frames (the window must leave frames outside it).
TDetEventLength EventLengthOf(double Seconds, double FrameSeconds, std::size_t FrameCount);

// The key of a duration's random streams, from the bits of its seconds: a duration draws the
// same numbers whatever other durations are looked at beside it.
std::uint32_t DurationKey(double Seconds);

// The durations (seconds) looked at around PredictedSeconds: kDetGridPoints whole numbers of
// frames spaced evenly on a log scale from 1 frame to the larger of twice the prediction and
// kDetGridMinFrames frames, each at least one frame beyond the one before, none beyond
// FrameCount - 1 frames; and the prediction itself, in order, in place of a point within
// kDetGridMergeFrames of it. The points are decimals of at most 12 significant digits.
std::vector<double> DurationGridSeconds(double PredictedSeconds, double FrameSeconds,
                                        std::size_t FrameCount);

// The durations of a run, in increasing length, one per duration: the grid around the
// prediction when Listed is empty, else Listed (exact repeats once) with the prediction added
// when it is not among them. Predicted is the prediction's index.
struct TDetDurationPlan {
  std::vector<TDetEventLength> Lengths;
  std::size_t Predicted = 0;
};
TDetDurationPlan PlanDurations(double PredictedSeconds, std::span<const double> Listed,
                               double FrameSeconds, std::size_t FrameCount);

// The share of each frame an event covers when it starts at frame position Start (in frames) and
// lasts Frames frames: FirstFrame and one share per frame from there.
struct TEventCover {
  std::size_t FirstFrame = 0;
  std::vector<double> Shares;
};
void CoverOf(double Start, double Frames, std::size_t FrameCount, TEventCover& Cover);

}  // namespace nocturo
