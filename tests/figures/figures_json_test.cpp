#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "check_figures_json.h"
#include "nocturo_error.h"

namespace nocturo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal to the bit, except that any not-a-number equals any other.
bool Same(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

void ExpectSame(const std::vector<double>& Expected, const std::vector<double>& Actual) {
  ASSERT_EQ(Expected.size(), Actual.size());
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    EXPECT_TRUE(Same(Expected[I], Actual[I]))
        << "at " << I << ": " << Expected[I] << " came back " << Actual[I];
  }
}

// Values that a text form easily bends: non-finite, signed zero, the shortest form's edges.
const std::vector<double> kAwkward{kNaN,
                                   kInf,
                                   -kInf,
                                   -0.0,
                                   0.0,
                                   0.1 + 0.2,
                                   1e-320,
                                   -4.9e-324,
                                   1.7976931348623157e308,
                                   2265.2000000000003,
                                   123456789012345.67,
                                   -1.5};

TChartRequest RoundTrip(const TChartRequest& Request) {
  return ChartRequestFromJson(ChartRequestToJson(Request));
}

TEST(ChartRequestJson, OccultedSignalComesBackBitForBit) {
  TCosFigure Figure;
  Figure.Frames = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};  // evenly spaced
  Figure.Values = kAwkward;
  Figure.MagDrop = 0.1;
  Figure.Mean = 1000.0000000000001;
  Figure.Threshold2Sigma = kInf;
  Figure.Threshold3Sigma = -kInf;
  Figure.Occulted = kNaN;
  const TChartRequest Back = RoundTrip({"occulted-signal", "rec \"1\".csv", Figure});
  EXPECT_EQ(Back.Check, "occulted-signal");
  EXPECT_EQ(Back.Title, "rec \"1\".csv");
  const auto& Got = std::get<TCosFigure>(Back.Figure);
  ExpectSame(Figure.Frames, Got.Frames);
  ExpectSame(Figure.Values, Got.Values);
  ExpectSame({Figure.MagDrop, Figure.Mean, Figure.Threshold2Sigma, Figure.Threshold3Sigma,
              Figure.Occulted},
             {Got.MagDrop, Got.Mean, Got.Threshold2Sigma, Got.Threshold3Sigma, Got.Occulted});
}

TEST(ChartRequestJson, SeriesOfEveryShapeComeBack) {
  // Evenly spaced or nearly so, fractional steps, not-a-number inside, one value, none.
  const std::vector<std::vector<double>> Series{{},
                                                {7},
                                                {-0.0, 1},
                                                {0, 0.1, 0.2, 0.30000000000000004},
                                                {0, 0.1, 0.2, 0.3},
                                                {5, 4, 3},
                                                {1, 2, 4},
                                                {1, kNaN, 3},
                                                {kInf, kInf},
                                                {1e300, 1.5e300, 2e300}};
  for (const auto& Values : Series) {
    TCtsFigure Figure;
    Figure.Frames = Values;
    Figure.DeltaMs = Values;
    Figure.Labels.assign(Values.size(), TCtsFigureLabel::Jitter);
    Figure.UnreadableFrames = Values;
    const auto Got = std::get<TCtsFigure>(RoundTrip({"timestamps", "", Figure}).Figure);
    ExpectSame(Values, Got.Frames);
    ExpectSame(Values, Got.DeltaMs);
    ExpectSame(Values, Got.UnreadableFrames);
  }
}

TEST(ChartRequestJson, TimestampsAndAcquisitionDelayComeBack) {
  TCtsFigure Cts;
  Cts.ExposureMs = 40;
  Cts.Frames = {2, 3, 5};
  Cts.DeltaMs = {40.000000000000004, 5, 80};
  Cts.Labels = {TCtsFigureLabel::None, TCtsFigureLabel::Jitter, TCtsFigureLabel::Dropped};
  Cts.UnreadableFrames = {4};
  const auto GotCts = std::get<TCtsFigure>(RoundTrip({"timestamps", "t", Cts}).Figure);
  ExpectSame(Cts.Frames, GotCts.Frames);
  ExpectSame(Cts.DeltaMs, GotCts.DeltaMs);
  EXPECT_EQ(Cts.Labels, GotCts.Labels);
  ExpectSame(Cts.UnreadableFrames, GotCts.UnreadableFrames);
  EXPECT_EQ(GotCts.ExposureMs, 40);

  TAqdFigure Aqd;
  TAqdLedFigure Lit;
  Lit.Led = 1;
  Lit.Frames = {0, 1, 2, 3};
  Lit.Signal = {-1.5, 200.25, kNaN, 3};
  Lit.Threshold = 153;
  Lit.Pulses = {{1, 2, false}, {25, 27, true}, {50, 52, false}};
  Lit.PulseTimes = {1.0000000000000002};
  Lit.PulseDelaysMs = {8.1};
  TAqdLedFigure Failed;
  Failed.Led = 3;
  Failed.Error = "ERROR: Threshold value too low.";
  Aqd.Leds = {Lit, Failed};
  Aqd.LineY = {12.5, 300};
  Aqd.MeanDelayMs = {8.1, 9.25};
  Aqd.Slope = kNaN;
  Aqd.Intercept = -kInf;
  const auto Got = std::get<TAqdFigure>(RoundTrip({"acquisition-delay", "a", Aqd}).Figure);
  ASSERT_EQ(Got.Leds.size(), 2u);
  EXPECT_EQ(Got.Leds[0].Led, 1);
  ExpectSame(Lit.Frames, Got.Leds[0].Frames);
  ExpectSame(Lit.Signal, Got.Leds[0].Signal);
  EXPECT_EQ(Got.Leds[0].Threshold, 153);
  ASSERT_EQ(Got.Leds[0].Pulses.size(), 3u);
  for (std::size_t I = 0; I < 3; ++I) {
    EXPECT_EQ(Got.Leds[0].Pulses[I].FirstFrame, Lit.Pulses[I].FirstFrame);
    EXPECT_EQ(Got.Leds[0].Pulses[I].LastFrame, Lit.Pulses[I].LastFrame);
    EXPECT_EQ(Got.Leds[0].Pulses[I].Kept, Lit.Pulses[I].Kept);
  }
  ExpectSame(Lit.PulseTimes, Got.Leds[0].PulseTimes);
  ExpectSame(Lit.PulseDelaysMs, Got.Leds[0].PulseDelaysMs);
  EXPECT_EQ(Got.Leds[1].Led, 3);
  EXPECT_TRUE(std::isnan(Got.Leds[1].Threshold));
  EXPECT_TRUE(Got.Leds[1].Frames.empty());
  EXPECT_EQ(Got.Leds[1].Error, Failed.Error);
  ExpectSame(Aqd.LineY, Got.LineY);
  ExpectSame(Aqd.MeanDelayMs, Got.MeanDelayMs);
  ExpectSame({Aqd.Slope, Aqd.Intercept}, {Got.Slope, Got.Intercept});
}

TEST(ChartRequestJson, RefusesWhatIsNotARequest) {
  const std::string Cos =
      R"("Figure":{"Frames":"1 2","Values":"3 4","MagDrop":1,"Mean":1,"Threshold2Sigma":1,)"
      R"("Threshold3Sigma":1,"Occulted":"NaN"})";
  ASSERT_NO_THROW(ChartRequestFromJson(R"({"Check":"occulted-signal","Title":"",)" + Cos + "}"));
  const std::string Cases[] = {
      "",
      "{",
      "[1,2]",
      R"({"Title":"",)" + Cos + "}",
      R"({"Check":"timestamps","Title":"",)" + Cos + "}",
      R"({"Check":"occulted","Title":"",)" + Cos + "}",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"1 2","Values":"3"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"1 x","Values":"3 4"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"1  2","Values":"3 4"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":[1,2],"Values":"3 4"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":{"First":1,"Step":1,"Count":-2},"Values":""}})",
      R"({"Check":"timestamps","Title":"","Figure":{"ExposureMs":40,"Frames":"1","DeltaMs":"40","Labels":"X","UnreadableFrames":""}})",
      R"({"Check":"acquisition-delay","Title":"","Figure":{"Leds":[{"Led":4}]}})",
  };
  for (const std::string& Json : Cases) {
    EXPECT_THROW(ChartRequestFromJson(Json), TNocturoError) << Json;
  }
}

TEST(ChartRequestJson, RefusesToWriteAFigureUnderAnotherCheck) {
  EXPECT_THROW(ChartRequestToJson({"timestamps", "", TCosFigure{}}), TNocturoError);
}

}  // namespace
}  // namespace nocturo
