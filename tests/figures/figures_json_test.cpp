/*
 * Checks the JSON text of a chart request, as ChartRequestToJson writes it and
 * ChartRequestFromJson reads it. Round trips of the occulted-signal, timestamps and
 * acquisition-delay figures must return every double to the bit, including not-a-number,
 * infinities, -0 and values that need all their digits. This holds whether a series travels as
 * plain text, as runs, as base 64 bytes or as a packed First/Step/Count object. Series added later
 * must come back, be left out of a picture's request, and read as empty or not-a-number when a
 * request lacks them. Malformed, mismatched or oversized requests must be refused with a
 * TNocturoError that names the limit crossed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "checks/check_figures_json.h"
#include "common/nocturo_error.h"

namespace nocturo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal to the bit, except that any not-a-number equals any other.
bool Same(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

// Sizes are ASSERTed first so the loop never reads past Actual; each differing element is reported
// with its index.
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

// One write and one read, with the reader's default limits.
TChartRequest RoundTrip(const TChartRequest& Request) {
  return ChartRequestFromJson(ChartRequestToJson(Request));
}

TEST(ChartRequestJson, OccultedSignalComesBackBitForBit) {
  TCosFigure Figure;
  Figure.Frames = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};  // evenly spaced
  Figure.Values = kAwkward;
  Figure.MagDrop = 0.1;
  // 1000.0000000000001 differs from 1000 only in its last bits, so a form with too few digits
  // would bring back 1000.
  Figure.Mean = 1000.0000000000001;
  Figure.Threshold2Sigma = kInf;
  Figure.Threshold3Sigma = -kInf;
  Figure.Occulted = kNaN;
  // The quotes in the title must be escaped on writing and restored on reading.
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
  // Each shape goes into three series of one timestamps figure, with one Jitter label per value so
  // the lengths agree; the empty shape shows that nothing comes back as nothing.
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
  // A value a hair above 40, which would come back as 40 if written with too few digits.
  Cts.DeltaMs = {40.000000000000004, 5, 80};
  Cts.Labels = {TCtsFigureLabel::None, TCtsFigureLabel::Jitter, TCtsFigureLabel::Dropped};
  Cts.UnreadableFrames = {4};
  Cts.FramesLost = 1;
  const auto GotCts = std::get<TCtsFigure>(RoundTrip({"timestamps", "t", Cts}).Figure);
  ExpectSame(Cts.Frames, GotCts.Frames);
  ExpectSame(Cts.DeltaMs, GotCts.DeltaMs);
  EXPECT_EQ(Cts.Labels, GotCts.Labels);
  ExpectSame(Cts.UnreadableFrames, GotCts.UnreadableFrames);
  EXPECT_EQ(GotCts.ExposureMs, 40);
  EXPECT_EQ(GotCts.FramesLost, 1);

  TAqdFigure Aqd;
  TAqdLedFigure Lit;
  Lit.Led = 1;
  Lit.Frames = {0, 1, 2, 3};
  Lit.Signal = {-1.5, 200.25, kNaN, 3};
  Lit.Threshold = 153;
  Lit.Pulses = {{1, 2, false}, {25, 27, true}, {50, 52, false}};
  Lit.PulseTimes = {1.0000000000000002};
  Lit.PulseDelaysMs = {8.1};
  // A failed LED sets only its number and message; the checks below expect its Threshold back as
  // not-a-number and its Frames empty.
  TAqdLedFigure Failed;
  Failed.Led = 3;
  Failed.Error = "ERROR: Threshold value too low.";
  Aqd.Leds = {Lit, Failed};
  Aqd.LineY = {12.5, 300};
  Aqd.MeanDelayMs = {8.1, 9.25};
  // A non-finite slope and intercept must come back as such, not as zero or a refusal.
  Aqd.Slope = kNaN;
  Aqd.Intercept = -kInf;
  const auto Got = std::get<TAqdFigure>(RoundTrip({"acquisition-delay", "a", Aqd}).Figure);
  // ASSERT before Leds[0] and Leds[1] are indexed below.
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

// A long series is written as the bytes of its doubles, or as runs when evenly spaced in parts:
// either way every value comes back to the bit, awkward ones too.
TEST(ChartRequestJson, LongSeriesComeBackBitForBit) {
  // Twenty copies of kAwkward make 240 values; Gapped holds frames 2 to 4999 less 1000, 2000, 3000
  // and 4000, 4,994 frames in all.
  std::vector<double> Awkward, Gapped;
  for (int Round = 0; Round < 20; ++Round)
    Awkward.insert(Awkward.end(), kAwkward.begin(), kAwkward.end());
  for (int Frame = 2; Frame < 5000; ++Frame)
    if (Frame % 1000 != 0) Gapped.push_back(Frame);  // an unreadable time every thousand frames
  TCtsFigure Figure;
  Figure.ExposureMs = 40;
  Figure.Frames = Gapped;
  Figure.DeltaMs = Gapped;
  Figure.DeltaMs.back() = -0.0;  // no run starts at -0, which would come back as +0
  Figure.Labels.assign(Gapped.size(), TCtsFigureLabel::None);
  Figure.Times = Awkward;
  // Times begins with the 240 awkward values and is padded with 72000.5 up to the frames' length
  // of 4,994.
  Figure.Times.resize(Gapped.size(), 72000.5);
  Figure.UnreadableFrames = Awkward;
  const std::string Json = ChartRequestToJson({"timestamps", "t", Figure});
  // Runs are written as First Step Count: "2 1 998" is frames 2 to 999, and "1001 1 999" is frames
  // 1001 to 1999, the gap at 1000 starting a new run.
  EXPECT_NE(Json.find("\"runs:2 1 998 1001 1 999 "), std::string::npos) << Json.substr(0, 300);
  // At least one series must go as the bytes of its doubles in base 64.
  EXPECT_NE(Json.find("\"base64:"), std::string::npos);
  const auto Got = std::get<TCtsFigure>(ChartRequestFromJson(Json).Figure);
  ExpectSame(Figure.Frames, Got.Frames);
  ExpectSame(Figure.DeltaMs, Got.DeltaMs);
  ExpectSame(Figure.Times, Got.Times);
  ExpectSame(Figure.UnreadableFrames, Got.UnreadableFrames);
}

// The series added since earlier versions come back; a picture's request leaves out those only
// the window shows; a request without them (as earlier versions wrote) is read with them empty.
TEST(ChartRequestJson, AddedSeriesComeBackOrStayBehind) {
  TCosFigure Cos;
  Cos.Frames = {7, 8, 9};
  Cos.Values = {950, kNaN, 1050};
  Cos.Times = {72000.04, kNaN, 72000.12};
  // Object 4's values not read yet, as a check leaves them.
  Cos.Others = {{2, "GuidingStar", {4000, 4010, kNaN}}, {4, "ComparisonStar", {}}};
  // A full round trip keeps Times and both other objects, the second with its empty values.
  const auto Whole = std::get<TCosFigure>(RoundTrip({"occulted-signal", "c", Cos}).Figure);
  ExpectSame(Cos.Times, Whole.Times);
  ASSERT_EQ(Whole.Others.size(), 2u);
  EXPECT_EQ(Whole.Others[1].Object, 4);
  EXPECT_EQ(Whole.Others[1].Type, "ComparisonStar");
  ExpectSame(Cos.Others[0].Values, Whole.Others[0].Values);
  EXPECT_TRUE(Whole.Others[1].Values.empty());
  // With TChartContent::Picture the writer leaves out Times and Others, the series only the window
  // shows, but keeps the plotted Values.
  const auto Picture = std::get<TCosFigure>(
      ChartRequestFromJson(ChartRequestToJson("occulted-signal", "c", Cos, TChartContent::Picture))
          .Figure);
  EXPECT_TRUE(Picture.Times.empty());
  EXPECT_TRUE(Picture.Others.empty());
  ExpectSame(Cos.Values, Picture.Values);

  TAqdFigure Aqd;
  TAqdLedFigure Led;
  Led.Led = 2;
  Led.Frames = {1, 2};
  Led.Signal = {3, 4};
  Led.DelayStdDevMs = 0.45;
  Aqd.Leds = {Led};
  Aqd.Times = {72000, 72000.04};
  Aqd.LineY = {540};
  Aqd.MeanDelayMs = {14};
  Aqd.LineLeds = {2};
  Aqd.RSquared = 0.99871;
  const auto Got = std::get<TAqdFigure>(RoundTrip({"acquisition-delay", "a", Aqd}).Figure);
  // Exact comparison suffices: 0.45 and 0.99871 must come back as the very same double.
  EXPECT_EQ(Got.Leds[0].DelayStdDevMs, 0.45);
  ExpectSame(Aqd.Times, Got.Times);
  EXPECT_EQ(Got.LineLeds, Aqd.LineLeds);
  EXPECT_EQ(Got.RSquared, 0.99871);

  // A request written without Times, LineLeds, RSquared or DelayStdDevMs still reads; those series
  // come back empty and those numbers as not-a-number.
  const auto Earlier = std::get<TAqdFigure>(
      ChartRequestFromJson(
          R"({"Check":"acquisition-delay","Title":"","Figure":{"Leds":[{"Led":1,"Frames":"1 2",)"
          R"("Signal":"3 4","Threshold":1,"PulseFirstFrames":"","PulseLastFrames":"",)"
          R"("PulseKept":"","PulseTimes":"","PulseDelaysMs":"","Error":""}],"LineY":"",)"
          R"("MeanDelayMs":"","Slope":1,"Intercept":1}})")
          .Figure);
  EXPECT_TRUE(Earlier.Times.empty() && Earlier.LineLeds.empty());
  EXPECT_TRUE(std::isnan(Earlier.RSquared) && std::isnan(Earlier.Leds[0].DelayStdDevMs));
}

TEST(ChartRequestJson, RefusesWhatIsNotARequest) {
  // A valid figure body; a non-finite number goes as a string such as "NaN", since a JSON number
  // cannot hold it.
  const std::string Cos =
      R"("Figure":{"Frames":"1 2","Values":"3 4","MagDrop":1,"Mean":1,"Threshold2Sigma":1,)"
      R"("Threshold3Sigma":1,"Occulted":"NaN"})";
  // The baseline request reads, so each case below fails only for its own change.
  ASSERT_NO_THROW(ChartRequestFromJson(R"({"Check":"occulted-signal","Title":"",)" + Cos + "}"));
  // In order: empty text, cut-off JSON, a non-object, no Check, a figure under another check, an
  // unknown check, lengths that differ, a non-number, a doubled space, an array where text is
  // expected, a negative packed count, an unknown label letter, an LED entry with only "Led":4;
  // eight base 64 characters make six bytes, short of one eight-byte double.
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
      // Bytes that are no base 64, or not whole doubles; runs without a count or cut short.
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"base64:AAAA*AAAAAA=","Values":"1"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"base64:AAAAAAAA","Values":"1"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"runs:1 1","Values":"1"}})",
      R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":"runs:1 1 x","Values":"1"}})",
      // Added series of another length than the frames'.
      R"({"Check":"occulted-signal","Title":"",)" + Cos.substr(0, Cos.size() - 1) +
          R"(,"Times":"1"}})",
  };
  // Only TNocturoError counts; any other exception type fails EXPECT_THROW.
  for (const std::string& Json : Cases) {
    EXPECT_THROW(ChartRequestFromJson(Json), TNocturoError) << Json;
  }
}

// Requests of every size around the limits, with small limits so each case stays small. What
// lies beyond a limit is refused naming it; what lies on it is read.
TEST(ChartRequestJson, RefusesWhatGoesBeyondItsLimits) {
  // Tiny limits of 50,000 bytes of text, 4 points a series and 20 bytes a string, so each boundary
  // is reached with short input.
  const TChartRequestLimits Small{.Bytes = 50000, .SeriesPoints = 4, .TextBytes = 20};
  const auto Cos = [](const std::string& Title, const std::string& Frames,
                      const std::string& Values) {
    return R"({"Check":"occulted-signal","Title":")" + Title + R"(","Figure":{"Frames":)" + Frames +
           R"(,"Values":)" + Values +
           R"(,"MagDrop":1,"Mean":1,"Threshold2Sigma":1,"Threshold3Sigma":1,"Occulted":1}})";
  };
  // A packed series of First 1, Step 1 and the given Count of points.
  const auto Packed = [](const std::string& Count) {
    return R"({"First":1,"Step":1,"Count":)" + Count + "}";
  };
  // An acquisition-delay request with Leds entries, each carrying Error as its message.
  const auto Aqd = [](int Leds, const std::string& Error) {
    std::string Json = R"({"Check":"acquisition-delay","Title":"","Figure":{"Leds":[)";
    for (int I = 0; I < Leds; ++I) {
      Json +=
          std::string(I > 0 ? "," : "") +
          R"({"Led":1,"Frames":"","Signal":"","Threshold":1,"PulseFirstFrames":"",)"
          R"("PulseLastFrames":"","PulseKept":"","PulseTimes":"","PulseDelaysMs":"","Error":")" +
          Error + R"("})";
    }
    return Json + R"(],"LineY":"","MeanDelayMs":"","Slope":1,"Intercept":1}})";
  };
  const std::string Four = R"("1 2 3 4")";
  // Exactly on the limits: a 20-byte title and a packed count of 4 are read.
  ASSERT_NO_THROW(ChartRequestFromJson(Cos(std::string(20, 't'), Packed("4"), Four), Small));
  // Three LEDs with 20-byte messages read; a fourth is refused below, a cap not set in Small.
  ASSERT_NO_THROW(ChartRequestFromJson(Aqd(3, std::string(20, 'e')), Small));
  const std::string OnTheLimit = Cos("", Four, Four);
  // Spaces pad the request to exactly 50,000 bytes, which is read; one byte more is refused below.
  ASSERT_NO_THROW(
      ChartRequestFromJson(OnTheLimit + std::string(50000 - OnTheLimit.size(), ' '), Small));
  // "[0" and 20,000 more ",0" make 20,001 values in about 40,000 bytes, under the byte limit, so
  // only the count of JSON values can refuse it.
  std::string Zeros = "[0";
  for (int I = 0; I < 20000; ++I) Zeros += ",0";

  // Runs "1 1 3" and "9 1 2" add up to 5 points; a count of 2^64 - 1 must be refused, not wrapped;
  // 64 base 64 characters are 48 bytes, six doubles; twenty brackets nest past 16 levels.
  const struct {
    std::string Json;
    std::string Refusal;
  } Cases[] = {
      {Cos("", Packed("5"), Four), "\"Frames\" holds more than 4 points"},
      {Cos("", Four, R"("1 2 3 4 5")"), "\"Values\" holds more than 4 points"},
      {Cos(std::string(21, 't'), Four, Four), "\"Title\" is longer than 20 bytes"},
      {Aqd(1, std::string(21, 'e')), "\"Error\" is longer than 20 bytes"},
      {Aqd(4, ""), "\"Leds\" holds more than 3 LEDs"},
      {Cos("", R"("runs:1 1 3 9 1 2")", Four), "\"Frames\" holds more than 4 points"},
      {Cos("", R"("runs:1 1 18446744073709551615")", Four), "\"Frames\" holds more than 4 points"},
      {Cos("", "\"base64:" + std::string(64, 'A') + "\"", Four),
       "\"Frames\" holds more than 4 points"},
      {OnTheLimit + std::string(50001 - OnTheLimit.size(), ' '), "it is larger than 50000 bytes"},
      {R"({"Check":"occulted-signal","Title":"","Figure":)" + std::string(20, '[') +
           std::string(20, ']') + "}",
       "it is nested deeper than 16 levels"},
      {Zeros + "]", "it holds more than 10000 JSON values"},
  };
  // A request that reads is a failure; a refusal must name its limit in the message.
  for (const auto& Case : Cases) {
    try {
      ChartRequestFromJson(Case.Json, Small);
      ADD_FAILURE() << "read: " << Case.Json.substr(0, 200);
    } catch (const TNocturoError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Refusal), std::string::npos) << Error.what();
    }
  }
}

// A packed series of a few bytes may ask for any count: it is weighed against the real limit
// before any point is made (else this test would take gigabytes).
TEST(ChartRequestJson, RefusesAPackedCountBeyondARecordingBeforeMakingIt) {
  // Counts just beyond kMaxChartSeriesPoints, at 2^32 and at the largest uint64_t, each refused
  // from the count alone.
  for (const std::uint64_t Count :
       {std::uint64_t{kMaxChartSeriesPoints} + 1, std::uint64_t{1} << 32,
        std::numeric_limits<std::uint64_t>::max()}) {
    // The same packed series for Frames and Values, so the lengths agree and only the count can be
    // refused.
    const std::string Series = R"({"First":0,"Step":1,"Count":)" + std::to_string(Count) + "}";
    const std::string Json = R"({"Check":"occulted-signal","Title":"","Figure":{"Frames":)" +
                             Series + R"(,"Values":)" + Series +
                             R"(,"MagDrop":1,"Mean":1,"Threshold2Sigma":1,"Threshold3Sigma":1,)"
                             R"("Occulted":1}})";
    EXPECT_THROW(ChartRequestFromJson(Json), TNocturoError) << Count;
  }
}

// Read, written and read again, a request keeps every bit, including the not-a-number made by
// expanding a packed series whose first value or step is not finite (0 × ∞ has its sign bit set
// on this machine; JSON has a single not-a-number).
TEST(ChartRequestJson, ReadWrittenAndReadAgainKeepsEveryBit) {
  // A packed point is First plus index times Step: Frames gives 1 + 0×∞, not-a-number, then 1 + ∞
  // and 1 + 2×∞, both infinite; DeltaMs from NaN is not-a-number throughout. The title holds an
  // escaped NUL and quote, and ExposureMs is "-Inf" as a string.
  const std::string Json =
      R"({"Check":"timestamps","Title":"t\u0000\"","Figure":{"ExposureMs":"-Inf",)"
      R"("Frames":{"First":1,"Step":"Inf","Count":3},"DeltaMs":{"First":"NaN","Step":0,"Count":3},)"
      R"("Labels":"-JD","UnreadableFrames":{"First":-0.0,"Step":0.1,"Count":4}}})";
  const TChartRequest First = ChartRequestFromJson(Json);
  const TChartRequest Again = ChartRequestFromJson(ChartRequestToJson(First));
  // The expected title is built with its length of 3, since a C string would stop at the NUL.
  EXPECT_EQ(Again.Title, std::string("t\0\"", 3));
  const auto& A = std::get<TCtsFigure>(First.Figure);
  const auto& B = std::get<TCtsFigure>(Again.Figure);
  const auto Bits = [](const std::vector<double>& Values) {
    std::vector<std::uint64_t> Result;
    for (const double Value : Values) Result.push_back(std::bit_cast<std::uint64_t>(Value));
    return Result;
  };
  EXPECT_EQ(Bits(A.Frames), Bits({kNaN, kInf, kInf}));
  EXPECT_EQ(Bits(A.DeltaMs), Bits({kNaN, kNaN, kNaN}));
  // The request written again must match the first reading to the bit, including the not-a-numbers
  // from the packed expansion.
  EXPECT_EQ(Bits(B.Frames), Bits(A.Frames));
  EXPECT_EQ(Bits(B.DeltaMs), Bits(A.DeltaMs));
  EXPECT_EQ(Bits(B.UnreadableFrames), Bits(A.UnreadableFrames));
  EXPECT_EQ(Bits({B.ExposureMs}), Bits({-kInf}));
  EXPECT_EQ(B.Labels, A.Labels);
  // A request of an earlier version has no count of the frames lost: the chart judges them.
  EXPECT_TRUE(std::isnan(A.FramesLost));
  EXPECT_TRUE(std::isnan(B.FramesLost));
}

// A figure kind that does not belong to the named check is refused already on writing.
TEST(ChartRequestJson, RefusesToWriteAFigureUnderAnotherCheck) {
  EXPECT_THROW(ChartRequestToJson({"timestamps", "", TCosFigure{}}), TNocturoError);
}

}  // namespace
}  // namespace nocturo
