#include "checks/detectability/event_lengths.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/nocturo_error.h"
#include "common/number_forms.h"

namespace nocturo {

TDetEventLength EventLengthOf(double Seconds, double FrameSeconds, std::size_t FrameCount) {
  if (!std::isfinite(Seconds) || !(Seconds > 0))
    throw TNocturoError("The event duration " + GeneralNumber(Seconds) +
                        " s is not a positive number of seconds.");
  if (FrameCount < 2)
    throw TNocturoError("A light curve of " + std::to_string(FrameCount) +
                        " frame(s) has no room for an event.");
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
  if (Whole >= 1 && std::fabs(Length.Frames - Whole) <= kDetWholeFrameTolerance) {
    Length.Frames = Whole;
    Length.WholeFrames = true;
  }
  Length.Window = std::max<std::size_t>(1, static_cast<std::size_t>(Whole));
  return Length;
}

std::vector<double> DurationGridSeconds(double PredictedSeconds, double FrameSeconds,
                                        std::size_t FrameCount) {
  const TDetEventLength Predicted = EventLengthOf(PredictedSeconds, FrameSeconds, FrameCount);
  const double Longest = static_cast<double>(FrameCount - 1);
  const double Upper =
      std::min(Longest, std::max(std::ceil(2 * Predicted.Frames), double{kDetGridMinFrames}));
  std::vector<double> Frames;
  for (std::size_t I = 0; I < kDetGridPoints; ++I) {
    const double Point = std::round(
        std::pow(Upper, static_cast<double>(I) / static_cast<double>(kDetGridPoints - 1)));
    const double Next = Frames.empty() ? 1 : std::max(Point, Frames.back() + 1);
    if (Next > Upper) break;
    Frames.push_back(Next);
  }
  std::vector<double> Seconds;
  bool Added = false;
  for (const double Whole : Frames) {
    if (!Added && Predicted.Frames <= Whole) {
      Added = true;
      // The prediction keeps its own seconds, even when it is a point of the grid.
      Seconds.push_back(PredictedSeconds);
      if (Predicted.WholeFrames && Predicted.Frames == Whole) continue;
    }
    Seconds.push_back(Whole * FrameSeconds);
  }
  if (!Added) Seconds.push_back(PredictedSeconds);
  return Seconds;
}

void CoverOf(double Start, double Frames, std::size_t FrameCount, TEventCover& Cover) {
  const double End = std::min(Start + Frames, static_cast<double>(FrameCount));
  Cover.FirstFrame = std::min(static_cast<std::size_t>(Start), FrameCount - 1);
  const std::size_t Last = std::min(static_cast<std::size_t>(std::ceil(End)), FrameCount) - 1;
  Cover.Shares.clear();
  for (std::size_t I = Cover.FirstFrame; I <= std::max(Last, Cover.FirstFrame); ++I) {
    const double Low = std::max(Start, static_cast<double>(I));
    const double High = std::min(End, static_cast<double>(I + 1));
    Cover.Shares.push_back(std::max(0.0, High - Low));
  }
}

}  // namespace nocturo
