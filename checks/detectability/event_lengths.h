#pragma once

#include <cstddef>
#include <vector>

namespace nocturo {

// A duration within this many frames of a whole number of frames is that whole number.
inline constexpr double kDetWholeFrameTolerance = 1e-6;
// Points of the duration grid around a predicted duration (before the prediction is added).
inline constexpr std::size_t kDetGridPoints = 16;
// The grid reaches at least this many frames, so a short prediction still gets a useful table.
inline constexpr std::size_t kDetGridMinFrames = 16;

// One event duration as the run sees it.
struct TDetEventLength {
  double Seconds = 0;
  double Frames = 0;         // Seconds over the frame time; exact when WholeFrames
  bool WholeFrames = false;  // starts on a frame boundary and covers whole frames
  std::size_t Window = 1;    // frames of the sliding window: Frames rounded, at least 1
};

// Throws TNocturoError for a duration that is not positive and finite, or longer than
// FrameCount - 1 frames (the window must leave frames outside it).
TDetEventLength EventLengthOf(double Seconds, double FrameSeconds, std::size_t FrameCount);

// The durations (seconds) looked at around PredictedSeconds: kDetGridPoints whole numbers of
// frames spaced evenly on a log scale from 1 frame to the larger of twice the prediction and
// kDetGridMinFrames frames, each at least one frame beyond the one before, none beyond
// FrameCount - 1 frames; and the prediction itself, in order (in place of a point it equals).
std::vector<double> DurationGridSeconds(double PredictedSeconds, double FrameSeconds,
                                        std::size_t FrameCount);

// The share of each frame an event covers when it starts at frame position Start (in frames) and
// lasts Frames frames: FirstFrame and one share per frame from there.
struct TEventCover {
  std::size_t FirstFrame = 0;
  std::vector<double> Shares;
};
void CoverOf(double Start, double Frames, std::size_t FrameCount, TEventCover& Cover);

}  // namespace nocturo
