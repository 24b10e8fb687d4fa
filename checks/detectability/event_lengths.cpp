/*
 * Turns event durations in seconds into frame counts, sliding windows and random-stream keys, and
 * builds the ordered list of durations a run looks at. PlanDurations is the entry point: it takes
 * the listed durations or DurationGridSeconds' log-spaced grid, puts the prediction in, and
 * converts each duration through EventLengthOf, which rejects bad ones. CoverOf later turns one
 * placed event into per-frame covered shares.
 */
#include "checks/detectability/event_lengths.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

#include "common/nocturo_error.h"
#include "common/number_conversion.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// Value to 12 significant digits: Whole × FrameSeconds is 0.66, not 0.6599999999999999, where
// the frame time's own rounding would show.
double Significant12(double Value) {
  char Text[32];
  // Twelve significant digits: one before the point, eleven after it.
  const auto Written = WriteScientific(Text, Text + sizeof Text, Value, 11);
  double Rounded = Value;
  ReadDouble(Text, Written.ptr, Rounded);
  return Rounded;
}

}  // namespace

TDetEventLength EventLengthOf(double Seconds, double FrameSeconds, std::size_t FrameCount) {
  if (!std::isfinite(Seconds) || !(Seconds > 0))
    throw TNocturoError("The event duration " + GeneralNumber(Seconds) +
                        " s is not a positive number of seconds.");
  if (FrameCount < 2)
    throw TNocturoError("A light curve of " + std::to_string(FrameCount) +
                        " frame(s) has no room for an event.");
  // The window must leave at least one frame outside it, so FrameCount - 1 is the longest event
  // allowed; the tolerance lets a duration a hair over still pass.
  const double Longest = static_cast<double>(FrameCount - 1);
  TDetEventLength Length;
  Length.Seconds = Seconds;
  Length.Frames = Seconds / FrameSeconds;
  if (!(Length.Frames <= Longest + kDetWholeFrameTolerance))
    throw TNocturoError("The event duration " + GeneralNumber(Seconds) + " s is " +
                        GeneralNumber(Length.Frames) + " frames: it must be at most " +
                        std::to_string(FrameCount - 1) + " frames, one fewer than the " +
                        std::to_string(FrameCount) + " frames of the light curve.");
  const double Whole = std::round(Length.Frames);
  // Snapping requires Whole >= 1, so 0.9999995 frames becomes 1 while a sub-frame event such as
  // 0.3 keeps its fraction.
  if (Whole >= 1 && std::fabs(Length.Frames - Whole) <= kDetWholeFrameTolerance) {
    Length.Frames = Whole;
    Length.WholeFrames = true;
  }
  // The window rounds even unsnapped durations: 2.4 frames gives a window of 2, and 0.3 frames,
  // rounding to 0, gives 1.
  Length.Window = std::max<std::size_t>(1, static_cast<std::size_t>(Whole));
  Length.Key = DurationKey(Seconds);
  return Length;
}

std::uint32_t DurationKey(double Seconds) {
  // The finaliser of SplitMix64: nearby durations get unrelated keys.
  std::uint64_t Bits = std::bit_cast<std::uint64_t>(Seconds);
  Bits = (Bits ^ (Bits >> 30)) * 0xBF58476D1CE4E5B9ull;
  Bits = (Bits ^ (Bits >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((Bits ^ (Bits >> 31)) >> 32);
}

std::vector<double> DurationGridSeconds(double PredictedSeconds, double FrameSeconds,
                                        std::size_t FrameCount) {
  const TDetEventLength Predicted = EventLengthOf(PredictedSeconds, FrameSeconds, FrameCount);
  const double Longest = static_cast<double>(FrameCount - 1);
  // With 30 frames, a prediction of 3.2 frames gives ceil(6.4) = 7, raised to 16; with 6 frames,
  // Upper is capped at 5.
  const double Upper =
      std::min(Longest, std::max(std::ceil(2 * Predicted.Frames), double{kDetGridMinFrames}));
  std::vector<double> Frames;
  for (std::size_t I = 0; I < kDetGridPoints; ++I) {
    const double Point = std::round(
        std::pow(Upper, static_cast<double>(I) / static_cast<double>(kDetGridPoints - 1)));
    // Forcing one frame beyond the previous point stops rounding from repeating small values: with
    // Upper 16, the second point rounds to 1 and becomes 2.
    const double Next = Frames.empty() ? 1 : std::max(Point, Frames.back() + 1);
    // A short light curve ends the grid early: with Upper 5, only 1 through 5 remain.
    if (Next > Upper) break;
    Frames.push_back(Next);
  }
  std::vector<double> Seconds;
  bool Added = false;
  for (const double Whole : Frames) {
    // The prediction keeps its own seconds, in place of a point it nearly equals.
    const bool Replaces = std::fabs(Predicted.Frames - Whole) <= kDetGridMergeFrames;
    // The prediction goes in once, before the first point above it. At 2.005 frames it takes the
    // place of 2; at 2.5 it goes between 2 and 3.
    if (!Added && (Replaces || Predicted.Frames < Whole)) {
      Added = true;
      Seconds.push_back(PredictedSeconds);
      if (Replaces) continue;
    }
    Seconds.push_back(Significant12(Whole * FrameSeconds));
  }
  // A prediction beyond every grid point is appended last.
  if (!Added) Seconds.push_back(PredictedSeconds);
  return Seconds;
}

TDetDurationPlan PlanDurations(double PredictedSeconds, std::span<const double> Listed,
                               double FrameSeconds, std::size_t FrameCount) {
  std::vector<double> Seconds(Listed.begin(), Listed.end());
  if (Seconds.empty()) {
    Seconds = DurationGridSeconds(PredictedSeconds, FrameSeconds, FrameCount);
  } else if (std::find(Seconds.begin(), Seconds.end(), PredictedSeconds) == Seconds.end()) {
    Seconds.push_back(PredictedSeconds);
  }
  TDetDurationPlan Plan;
  for (const double Value : Seconds)
    Plan.Lengths.push_back(EventLengthOf(Value, FrameSeconds, FrameCount));
  // Increasing in frames; durations that round to the same frames in the order of their seconds.
  std::sort(Plan.Lengths.begin(), Plan.Lengths.end(), [](const auto& A, const auto& B) {
    return A.Frames != B.Frames ? A.Frames < B.Frames : A.Seconds < B.Seconds;
  });
  // Equal seconds give equal frames, so repeats sit next to each other after the sort and unique
  // removes them all.
  Plan.Lengths.erase(
      std::unique(Plan.Lengths.begin(), Plan.Lengths.end(),
                  [](const auto& A, const auto& B) { return A.Seconds == B.Seconds; }),
      Plan.Lengths.end());
  for (std::size_t J = 0; J < Plan.Lengths.size(); ++J)
    if (Plan.Lengths[J].Seconds == PredictedSeconds) Plan.Predicted = J;
  return Plan;
}

void CoverOf(double Start, double Frames, std::size_t FrameCount, TEventCover& Cover) {
  // The end is clamped to the observation. For example, Start 2.3 and 1.5 frames give End 3.8,
  // frames 2 and 3, and shares 0.7 and 0.8.
  const double End = std::min(Start + Frames, static_cast<double>(FrameCount));
  Cover.FirstFrame = std::min(static_cast<std::size_t>(Start), FrameCount - 1);
  const std::size_t Last = std::min(static_cast<std::size_t>(std::ceil(End)), FrameCount) - 1;
  Cover.Shares.clear();
  // The max keeps at least one share: a zero-length event starting on a whole frame still records
  // that frame, with share 0.
  for (std::size_t I = Cover.FirstFrame; I <= std::max(Last, Cover.FirstFrame); ++I) {
    const double Low = std::max(Start, static_cast<double>(I));
    const double High = std::min(End, static_cast<double>(I + 1));
    Cover.Shares.push_back(std::max(0.0, High - Low));
  }
}

}  // namespace nocturo
