// Event durations: where an event starts and which frames it covers, the durations of a run (one
// row each), and the grid's decimals.
#include "checks/detectability/event_lengths.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "checks/detectability/detectability_trials.h"

namespace nocturo {
namespace {

constexpr double kFrame = 0.04;  // seconds

TEST(EventLengths, AnEventCoversItsEdgeFramesInPart) {
  const struct {
    double Start;
    double Frames;
    std::size_t First;
    std::vector<double> Shares;
  } Cases[] = {
      {5.25, 3, 5, {0.75, 1, 1, 0.25}},  // whole frames, started between two frames
      {5, 3, 5, {1, 1, 1}},              // started on a frame
      {2.5, 0.25, 2, {0.25}},            // shorter than a frame, inside one
      {2.9, 0.25, 2, {0.1, 0.15}},       // shorter than a frame, across two
      {46.5, 3.5, 46, {0.5, 1, 1, 1}},   // up to the last frame of 50
  };
  TEventCover Cover;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Start);
    CoverOf(Case.Start, Case.Frames, 50, Cover);
    EXPECT_EQ(Cover.FirstFrame, Case.First);
    ASSERT_EQ(Cover.Shares.size(), Case.Shares.size());
    for (std::size_t I = 0; I < Case.Shares.size(); ++I)
      EXPECT_NEAR(Cover.Shares[I], Case.Shares[I], 1e-12) << I;
  }
}

TEST(EventLengths, EveryEventStartsAtAUniformlyRandomTime) {
  // Whole frames too: the starts fill [0, N - d) evenly, frame boundaries no likelier than any
  // other time.
  for (const double Frames : {3.0, 2.5}) {
    SCOPED_TRACE(Frames);
    const TDetEventLength Length = EventLengthOf(Frames * kFrame, kFrame, 50);
    std::size_t OnABoundary = 0, FirstHalfOfAFrame = 0;
    double Sum = 0;
    constexpr std::uint32_t kDraws = 4000;
    for (std::uint32_t Trial = 0; Trial < kDraws; ++Trial) {
      TPhiloxStream Stream({5, TDetPurpose::EventStart, Length.Key, Trial});
      const double Start = EventStartOf(Length, 50, Stream);
      ASSERT_GE(Start, 0);
      ASSERT_LT(Start, 50 - Frames);
      OnABoundary += Start == std::floor(Start);
      FirstHalfOfAFrame += Start - std::floor(Start) < 0.5;
      Sum += Start;
    }
    EXPECT_EQ(OnABoundary, 0u);
    EXPECT_NEAR(FirstHalfOfAFrame / double{kDraws}, 0.5, 0.03);
    EXPECT_NEAR(Sum / kDraws, (50 - Frames) / 2, 0.6);
  }
}

std::vector<double> SecondsOf(const TDetDurationPlan& Plan) {
  std::vector<double> Seconds;
  for (const TDetEventLength& Length : Plan.Lengths) Seconds.push_back(Length.Seconds);
  return Seconds;
}

TEST(EventLengths, OneRowPerDuration) {
  // Listed durations: kept as listed, exact repeats once, the prediction added when absent.
  const struct {
    std::vector<double> Listed;
    double Predicted;
    std::vector<double> Seconds;
    std::size_t PredictedRow;
  } Listed[] = {
      {{0.12, 0.2, 0.12}, 0.2, {0.12, 0.2}, 1},
      {{0.2, 0.12}, 0.16, {0.12, 0.16, 0.2}, 1},
      {{0.12, 0.1200001}, 0.12, {0.12, 0.1200001}, 0},
      {{0.01, 0.5}, 0.02, {0.01, 0.02, 0.5}, 1},
  };
  for (const auto& Case : Listed) {
    SCOPED_TRACE(Case.Predicted);
    const TDetDurationPlan Plan = PlanDurations(Case.Predicted, Case.Listed, kFrame, 400);
    EXPECT_EQ(SecondsOf(Plan), Case.Seconds);
    EXPECT_EQ(Plan.Predicted, Case.PredictedRow);
  }
  // The grid: a prediction within a hundredth of a frame of a point takes its place; one
  // farther off is a row of its own.
  const std::vector<double> Grid = SecondsOf(PlanDurations(7 * kFrame, {}, kFrame, 400));
  for (const double Frames : {7.0, 7.004, 6.996, 7.02}) {
    SCOPED_TRACE(Frames);
    const TDetDurationPlan Plan = PlanDurations(Frames * kFrame, {}, kFrame, 400);
    const std::vector<double> Seconds = SecondsOf(Plan);
    EXPECT_EQ(Seconds[Plan.Predicted], Frames * kFrame);
    std::size_t NearSeven = 0;
    for (const TDetEventLength& Length : Plan.Lengths)
      NearSeven += std::fabs(Length.Frames - 7) < 0.5;
    EXPECT_EQ(NearSeven, Frames == 7.02 ? 2u : 1u);
    EXPECT_EQ(Seconds.size(), Grid.size() + (Frames == 7.02 ? 1 : 0));
  }
}

TEST(EventLengths, GridDurationsAreDecimalsWithoutNoiseDigits) {
  // Whole numbers of frames of 33.366 ms or 22 ms are written as the decimals they are (0.100098,
  // not 0.10009799999999999).
  for (const std::int64_t Microseconds : {33366, 22000, 40000}) {
    SCOPED_TRACE(Microseconds);
    const double FrameSeconds = static_cast<double>(Microseconds) * 1e-6;
    const double Predicted = 0.5;
    for (const double Seconds : DurationGridSeconds(Predicted, FrameSeconds, 3000)) {
      if (Seconds == Predicted) continue;
      const auto Frames = static_cast<std::int64_t>(std::llround(Seconds / FrameSeconds));
      const std::string Decimal = std::to_string(Frames * Microseconds) + "e-6";
      double Expected = 0;
      std::from_chars(Decimal.data(), Decimal.data() + Decimal.size(), Expected);
      EXPECT_EQ(Seconds, Expected) << Decimal;
    }
  }
}

}  // namespace
}  // namespace nocturo
