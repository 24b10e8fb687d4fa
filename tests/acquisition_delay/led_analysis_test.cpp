// One LED: its values, the pulses of an attempt, the thresholds tried, StartingY and the lines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/acquisition_delay/threshold_search.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/text_lines.h"
#include "tests/acquisition_delay/led_recordings.h"

namespace nocturo {
namespace {

constexpr std::int64_t kEightPm = 20 * 3600000LL;

// A one-LED recording of Values, loaded as a run loads it.
class OneLed {
 public:
  explicit OneLed(const std::vector<double>& Values, std::int64_t StartMs = kEightPm)
      : Text(test::AqdHeader({"100.0"}) + test::ValueRows(Values, StartMs)) {
    test::LoadText(Text, State, Module);
  }
  std::vector<std::string> Pulses(double Threshold) const {
    return FindPulses(Module.AqdDataLines, LedValues(State, Module.AqdDataLines, 1), 1, Threshold);
  }

  std::string Text;
  TNocturoState State;
  TAqdModule Module;
};

std::vector<std::string_view> Fields(const std::string& Line) {
  return CutFields(Line);
}

// Pulses of the given lengths (rows of 500) with Gap dark rows (0) before each and after the last.
std::vector<double> PulseTrain(const std::vector<int>& Lengths, int Gap = 21) {
  std::vector<double> Values;
  for (const int Length : Lengths) {
    Values.insert(Values.end(), static_cast<std::size_t>(Gap), 0);
    Values.insert(Values.end(), static_cast<std::size_t>(Length), 500);
  }
  Values.insert(Values.end(), static_cast<std::size_t>(Gap), 0);
  return Values;
}

TEST(FindPulsesTest, WorkedExampleGivesEightMilliseconds) {
  // The pulse's first row is stamped [20:00:05.000]; the row after the pulse is at the threshold.
  const OneLed Led({0, 300, 1000, 1000, 200, 100, 0}, kEightPm + 5000 - 40);
  const std::vector<std::string> Pulses = Led.Pulses(100);
  ASSERT_EQ(Pulses.size(), 1u);
  const auto Pulse = Fields(Pulses[0]);
  ASSERT_EQ(Pulse.size(), 13u);
  EXPECT_EQ(Pulse[0], "2");
  EXPECT_EQ(Pulse[1], "[20:00:05.000]");
  EXPECT_EQ(Pulse[2], "1300");
  EXPECT_EQ(Pulse[3], "1000");
  EXPECT_EQ(Pulse[4], "300");
  EXPECT_EQ(Pulse[5], "4");
  EXPECT_EQ(Pulse[6], "300");
  EXPECT_EQ(Pulse[7], "2500");
  EXPECT_EQ(Pulse[8], "72005.0199863");  // the stamp carries the rounding of TimeToSeconds
  EXPECT_EQ(Pulse[9], "72005.0000000");
  EXPECT_EQ(Pulse[10], "12.0");
  EXPECT_EQ(Pulse[11], "72005.0120000");
  EXPECT_EQ(Pulse[12], "8.0");
  // 7.986 ms before rounding; the statistics read the rounded text back.
  EXPECT_EQ(PulseDelays(Pulses, ""), TArrayOfDouble{8.0});
}

struct TPulseCase {
  const char* Name;
  std::vector<double> Values;
  double Threshold;
  std::vector<std::string> NbFrames;
};

void PrintTo(const TPulseCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class PulseCuts : public ::testing::TestWithParam<TPulseCase> {};

TEST_P(PulseCuts, RunsOfRowsAboveTheThreshold) {
  const TPulseCase& Case = GetParam();
  const OneLed Led(Case.Values);
  std::vector<std::string> NbFrames;
  for (const std::string& Pulse : Led.Pulses(Case.Threshold))
    NbFrames.emplace_back(Fields(Pulse)[5]);
  EXPECT_EQ(NbFrames, Case.NbFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PulseCuts,
    ::testing::Values(
        // A value equal to the threshold neither starts nor continues a pulse.
        TPulseCase{"EqualIsDark", {0, 150, 100, 150, 150, 100, 100, 150, 0}, 100, {"1", "2", "1"}},
        // The row that ends a pulse is examined again: one dark row splits two pulses.
        TPulseCase{"OneDarkRowSplits", {0, 150, 150, 99, 150, 150, 150, 0}, 100, {"2", "3"}},
        // The last row never counts, lit or not.
        TPulseCase{"LastRowNeverCounts", {150, 150, 0, 150, 150}, 100, {"2", "1"}},
        TPulseCase{"LastRowAlone", {0, 0, 0, 150}, 100, {}},
        TPulseCase{"NegativeThreshold", {-10, -5.5, -5.4, -6}, -5.5, {"1"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DetectPulsesTest, FirstAndLastPulsesAreDroppedBeforeTheLengthTest) {
  struct TCase {
    std::vector<int> Lengths;
    bool Succeeds;
    const char* Count;
  };
  for (const TCase& Case : {TCase{{4, 2, 4, 4, 3}, false, ""}, TCase{{2, 4, 4, 3, 2}, true, "3"},
                            TCase{{2, 3, 2}, true, "1"}, TCase{{4, 4}, false, ""},
                            TCase{{4}, false, ""}, TCase{{}, false, ""}}) {
    OneLed Led(PulseTrain(Case.Lengths));
    SCOPED_TRACE(::testing::PrintToString(Case.Lengths));
    EXPECT_EQ(DetectPulses(Led.State, Led.Module, 1, 100), Case.Succeeds);
    if (Case.Succeeds) {
      EXPECT_EQ(Fields(Led.Module.LedCsvLine).back(), Case.Count);
      EXPECT_EQ(Led.Module.RegLinPoints.size(), 1u);
    } else {
      EXPECT_EQ(Led.Module.LedReportLine, "  1    ERROR: Threshold value too low.");
      EXPECT_EQ(Led.Module.LedCsvLine, "1,ERROR: Threshold value too low.");
      EXPECT_TRUE(Led.Module.RegLinPoints.empty());
    }
  }
}

TEST(DetectPulsesTest, SuccessLinesArePaddedAndPointIsUnrounded) {
  // Four pulses of the worked example a second apart: the two inner ones give 8.0 and 8.0.
  std::vector<double> Values;
  for (int Second = 0; Second < 4; ++Second) {
    Values.insert(Values.end(), {300, 1000, 1000, 200});
    Values.insert(Values.end(), 21, 0);
  }
  OneLed Led(Values, kEightPm + 5000);
  ASSERT_TRUE(DetectPulses(Led.State, Led.Module, 1, 152.6));
  EXPECT_EQ(Led.Module.LedReportLine,
            "  1       153     100.0     8.0     0.0     0.0     8.0     8.0");
  EXPECT_EQ(Led.Module.LedReportLine.size(), 63u);
  EXPECT_EQ(Led.Module.LedCsvLine, "1,153,100.0,8.0,0.0,0.0,8.0,8.0,2");
  ASSERT_EQ(Led.Module.RegLinPoints.size(), 1u);
  EXPECT_EQ(Led.Module.RegLinPoints[0].Signal, 1);
  EXPECT_EQ(Led.Module.RegLinPoints[0].StartingY, 100.0);
  EXPECT_EQ(Led.Module.RegLinPoints[0].Mean, 8.0);
}

TEST(DetectPulsesTest, TimesOfTheDroppedPulsesAreReadToo) {
  // The first pulse starts on a row whose time cannot exist: the successful attempt reads it.
  OneLed Led(PulseTrain({4, 4, 4, 4}));
  std::string Text = Led.Text;
  const std::size_t Row22 = Text.find("\n22,[") + 1;
  const std::size_t Time = Text.find('[', Row22);
  Text.replace(Time, 14, "[24:00:00.000]");
  TNocturoState State;
  TAqdModule Module;
  test::LoadText(Text, State, Module);
  EXPECT_THROW(DetectPulses(State, Module, 1, 100), TNocturoError);
  EXPECT_THROW(AnalyseLed(State, Module, Module.AqdDataLines, 1), TNocturoError);
}

// A delay read back from its pulse-line text without writing the text: the same value to the
// bit, or the same refusal, near and at the half tenths, where rounding the value and rounding its
// shortest decimal form part, for any separator.
TEST(DelayAsWrittenTest, GivesWhatTheTextReadBackGives) {
  const double Inf = std::numeric_limits<double>::infinity();
  std::vector<double> Delays = {0,    -0.0,  0.05,  -0.05,  0.35,  2.25,  -2.25,   12.45,
                                0.04, -0.04, 8.75,  7.15,   -6.05, 99.95, 0.3,     1e8,
                                1e9,  -1e12, 1e300, 5e-324, Inf,   -Inf,  0.1 * 3, 1.0 / 3};
  Delays.push_back(std::numeric_limits<double>::quiet_NaN());
  std::mt19937_64 Random(5);
  std::uniform_real_distribution<double> Spread(-200, 200);
  for (int I = 0; I < 20000; ++I) {
    Delays.push_back(Spread(Random));
    // Half tenths and values a few ulps from them.
    const double Tie = static_cast<double>(static_cast<int>(Random() % 4000) - 2000) / 10 + 0.05;
    Delays.push_back(Tie);
    Delays.push_back(std::nextafter(Tie, 1e9));
    Delays.push_back(std::nextafter(Tie, -1e9));
  }
  for (const char* Separator : {"", ".", ",", " ", "5", "-"}) {
    for (const double Delay : Delays) {
      std::string Expected;
      std::string Got;
      try {
        Expected =
            std::to_string(std::bit_cast<std::uint64_t>(DelayAsWrittenByText(Delay, Separator)));
      } catch (const TNocturoError& Error) {
        Expected = Error.what();
      }
      try {
        Got = std::to_string(std::bit_cast<std::uint64_t>(DelayAsWritten(Delay, Separator)));
      } catch (const TNocturoError& Error) {
        Got = Error.what();
      }
      ASSERT_EQ(Got, Expected) << Delay << " with \"" << Separator << "\"";
    }
  }
}

TEST(AttemptThresholdsTest, FirstAsItIsThenTruncatedRetries) {
  const TArrayOfDouble Sorted{-5.5, -0.5, 0.2, 152.6, 200};
  EXPECT_EQ(AttemptThresholds(Sorted, 0, 3, 4), (std::vector<double>{152.6, 154, 202}));
  const std::vector<double> Negative = AttemptThresholds(Sorted, 0, 0, 2);
  EXPECT_EQ(Negative, (std::vector<double>{-5.5, -5, 0, 0}));
  // Truncation gives whole numbers: never a negative zero, which would print "-0".
  EXPECT_FALSE(std::signbit(Negative[2]));
  EXPECT_EQ(FixedNumber(Negative[2], 0), "0");
  EXPECT_EQ(FixedNumber(152.6, 0), "153");
  // Ranks outside the values give no attempt; the values may start at any rank.
  EXPECT_EQ(AttemptThresholds({152.6, 200}, 3, 3, 4), (std::vector<double>{152.6, 154, 202}));
  EXPECT_EQ(AttemptThresholds(Sorted, 0, -1, 5), (std::vector<double>{-5, 0, 0, 154, 202}));
}

TEST(FallbackThresholdsTest, OnlyRanksWhoseRetryFellBelowTheirValue) {
  // 12.5 x 1.01 = 12.625 and 45.3 x 1.01 = 45.753 truncate below their values: tried again at 13
  // and 46. -5.5 gives -5 and 152.6 gives 154, above their values; 45 gives 45, not below it.
  const TArrayOfDouble Sorted{-5.5, 12.5, 45, 45.3, 152.6};
  EXPECT_EQ(FallbackThresholds(Sorted, 0, 0, 4), (std::vector<double>{13, 46}));
  EXPECT_EQ(FallbackThresholds(Sorted, 10, 9, 12), (std::vector<double>{13}));
  EXPECT_EQ(FallbackThresholds(Sorted, 0, 3, 3), (std::vector<double>{46}));
  EXPECT_TRUE(FallbackThresholds(Sorted, 0, 4, 9).empty());
}

TEST(FallbackThresholdsTest, CleanLedReadNearZeroWhenDarkIsFound) {
  // A background-subtracted LED: dark rows near 0 with noise, 104 pulses of three rows at 2000,
  // the brightest dark row at 45.3. Its retry is 45.3 x 1.01, truncated to 45: the noise row
  // lights, a pulse of one frame, and it fails; the next, at the pulses' 2000, lights nothing.
  std::mt19937 Random(3);
  std::uniform_int_distribution<int> Tenths(-150, 150);
  std::vector<double> Values(2600);
  for (double& Value : Values) Value = Tenths(Random) / 10.0;
  for (std::size_t Start = 5; Start < Values.size(); Start += 25)
    for (std::size_t Row = Start; Row < Start + 3; ++Row) Values[Row] = 2000;
  Values[1213] = 45.3;
  OneLed Led(Values);
  ASSERT_TRUE(AnalyseLed(Led.State, Led.Module, Led.Module.AqdDataLines, 1))
      << Led.Module.LedReportLine;
  EXPECT_EQ(CutFields(Led.Module.LedCsvLine)[1], "46");
  EXPECT_EQ(CutFields(Led.Module.LedCsvLine)[8], "102");
  const auto Sorted = AttemptThresholds(Led.Module.SortedDiffs, Led.Module.SortedDiffsFrom,
                                        Led.Module.ThrLow, Led.Module.ThrHigh);
  EXPECT_FALSE(FirstSuccessfulAttempt(LedValues(Led.State, Led.Module.AqdDataLines, 1), Sorted));
  EXPECT_EQ(Sorted.end()[-2], 45);
}

TEST(LedValuesTest, ColumnsOfEachLed) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.FrameNoLine = 16;
  const std::vector<std::string_view> Rows{"1,[20:00:00.000],10,1,20,2,30,3",
                                           "2,[20:00:00.040],1e3,nan,-5,0.5,inf,-inf"};
  EXPECT_EQ(LedValues(State, Rows, 1)[0], 9);
  EXPECT_EQ(LedValues(State, Rows, 2), (TArrayOfDouble{18, -5.5}));
  EXPECT_EQ(LedValues(State, Rows, 3)[1], std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(LedValues(State, Rows, 1)[1]));
  // Not-a-number first: no threshold ever finds it above itself.
  const TArrayOfDouble Sorted = LedDifferences(State, {Rows[1], Rows[0], Rows[1]}, 1);
  EXPECT_TRUE(std::isnan(Sorted[0]) && std::isnan(Sorted[1]));
  EXPECT_EQ(Sorted[2], 9);
}

TEST(LedValuesTest, RowErrorsNameTheLine) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.FrameNoLine = 16;
  const auto Message = [&](std::vector<std::string_view> Rows, int Led) -> std::string {
    try {
      LedValues(State, Rows, Led);
    } catch (const TNocturoError& Error) {
      return Error.what();
    }
    return "no error";
  };
  EXPECT_EQ(Message({"1,[20:00:00.000],10,1", ""}, 1),
            "Line 19 of the CSV file has too few fields: the values are read in fields 2 and 3.");
  EXPECT_EQ(Message({"1,[20:00:00.000],10,1,20"}, 2),
            "Line 18 of the CSV file has too few fields: the values are read in fields 4 and 5.");
  EXPECT_EQ(Message({"1,t,10,1", "2,t,10,1", "3,t,1 0,1"}, 1),
            "Line 20 of the CSV file: field 2 (\"1 0\") is not a number.");
  EXPECT_EQ(Message({"1,t,10,"}, 1), "Line 18 of the CSV file: field 3 (\"\") is not a number.");
  // The literal reader says the same.
  EXPECT_THROW(ReadLigneInfos("1,t,10", 2, 3, "", 17), TNocturoError);
  const TLigneInfos Infos = ReadLigneInfos("7,[t],12.5,2,9,9", 2, 3, "", 17);
  EXPECT_EQ(Infos.FrameNo, "7");
  EXPECT_EQ(Infos.Time, "[t]");
  EXPECT_EQ(Infos.Value, 10.5);
}

// The one-pass column reader gives, LED by LED, what reading every row with ReadLigneInfos
// gives: the same values to the bit, or the same first error.
TEST(LedValuesTest, ColumnsReadOnceMatchTheRowByRowReader) {
  std::mt19937 Random(3);
  const std::string Pieces[] = {"0",
                                "7",
                                "123",
                                "44000",
                                "-",
                                ".",
                                "5",
                                "e3",
                                " ",
                                "x",
                                "nan",
                                "123456789012345",
                                "1234567890123456",
                                "0.25",
                                "-0",
                                "inf"};
  std::uniform_int_distribution<std::size_t> Piece(0, std::size(Pieces) - 1);
  for (const char* Separator : {"", " ", "5", ".", "-"}) {
    TNocturoState State;
    ApplyConfirmSettings(State);
    State.FrameNoLine = 16;
    State.ThousandSeparator = Separator;
    std::vector<std::string> Texts;
    for (int Row = 0; Row < 3000; ++Row) {
      std::string Text;
      const int Fields = static_cast<int>(Random() % 12);
      for (int Field = 0; Field < Fields; ++Field) {
        if (Field > 0) Text += ',';
        const int Parts = Random() % 8 == 0 ? 0 : 1 + static_cast<int>(Random() % 3);
        for (int Part = 0; Part < Parts; ++Part) Text += Pieces[Piece(Random)];
      }
      Texts.push_back(Text);
    }
    for (int Start = 0; Start < 3000; Start += 20) {
      const std::vector<std::string_view> Rows(Texts.begin() + Start, Texts.begin() + Start + 20);
      const std::vector<TLedColumn> Columns = LedColumns(State, Rows, 3);
      for (int Led = 1; Led <= 3; ++Led) {
        std::string Error;
        TArrayOfDouble Values;
        try {
          for (std::size_t Row = 0; Row < Rows.size(); ++Row)
            Values.push_back(
                ReadLigneInfos(Rows[Row], 2 * Led, 2 * Led + 1, Separator, 17 + Row).Value);
        } catch (const TNocturoError& Failure) {
          Error = Failure.what();
        }
        const TLedColumn& Column = Columns[static_cast<std::size_t>(Led - 1)];
        ASSERT_EQ(Column.Error, Error) << "LED " << Led << " from row " << Start;
        for (std::size_t Row = 0; Error.empty() && Row < Rows.size(); ++Row)
          ASSERT_EQ(std::bit_cast<std::uint64_t>(Column.Values[Row]),
                    std::bit_cast<std::uint64_t>(Values[Row]))
              << Rows[Row];
      }
    }
  }
}

TEST(ReadStartingYTest, DecimalPointAndDecimalCommaForms) {
  struct TCase {
    const char* Line;
    int Led;
    const char* StartingY;
  };
  for (const TCase& Case : {
           TCase{"1,OccultedStar,3.5,4.78,2.33,yes,141.7,253.0,no", 1, "253.0"},
           TCase{"2,GuidingStar,3.09,,2.32,yes,105.9,276.7,no", 2, "276.7"},
           // Decimal comma, whole numbers at StartingX: StartingY is cut into fields 10 and
           // 11 of object 1 (which has a tolerance) and into fields 9 and 10 of the others.
           TCase{"1,OccultedStar,3,5,4,7,2,3,yes,141,123,5,no", 1, "123.5"},
           TCase{"3,GuidingStar,3,5,,2,3,yes,105,123,5,no", 3, "123.5"},
           // Decimal comma as Tangra 3.7 writes it: StartingX is cut in two as well, and
           // StartingY stands one field later.
           TCase{"1,OccultedStar,3,09,4,78,2,33,yes,141,7,253,0,no", 1, "253.0"},
           TCase{"2,GuidingStar,3,09,,2,32,yes,105,9,276,7,no", 2, "276.7"},
           TCase{"", 2, "."},  // a missing object line: nothing to read
       }) {
    TNocturoState State;
    State.ObjectLine = 4;
    TAqdModule Module;
    std::string Text = "Tangra\n\n\n\nObject\n";
    for (int Led = 1; Led < Case.Led; ++Led) Text += "\n";
    Text += Case.Line;
    Module.AqdLines = TTextLines::FromText(Text);
    EXPECT_EQ(ReadStartingY(State, Module, Case.Led), Case.StartingY) << Case.Line;
  }
}

TEST(DelayStatsTest, SampleFormAndOneDelay) {
  const TDelayStats Three = DelayStats({8, 12, 10});
  EXPECT_EQ(Three.Count, 3u);
  EXPECT_EQ(Three.Mean, 10);
  EXPECT_EQ(Three.StdDev, 2);
  EXPECT_EQ(Three.Jitter, 6);
  EXPECT_EQ(Three.Max, 12);
  EXPECT_EQ(Three.Min, 8);
  const TDelayStats One = DelayStats({-0.04});
  EXPECT_EQ(One.StdDev, 0);
  EXPECT_EQ(FixedNumber(One.Mean, 1), "-0.0");
}

TEST(PulsesLongEnoughTest, EveryLineIsLookedAt) {
  const std::string Line4 = "1,t,s,b,5,4,5,5,0.0,0.0,0.0,0.0,0.0";
  const std::string Line2 = "1,t,s,b,5,2,5,5,0.0,0.0,0.0,0.0,0.0";
  EXPECT_TRUE(PulsesLongEnough({Line4, Line4}));
  EXPECT_FALSE(PulsesLongEnough({Line4, Line2, Line4}));
  EXPECT_TRUE(PulsesLongEnough({}));
}

// The measured delay comes back from recordings lit by a pulse-per-second.
struct TDelayCase {
  double DelayMs;
  int Noise;
  std::int64_t StartMs;
};

std::string CaseName(const TDelayCase& Case) {
  return "Delay" + std::to_string(static_cast<int>(Case.DelayMs)) + "msNoise" +
         std::to_string(Case.Noise);
}

void PrintTo(const TDelayCase& Case, std::ostream* Out) {
  *Out << CaseName(Case) << " from " << test::TangraTime(Case.StartMs);
}

class MeasuredDelay : public ::testing::TestWithParam<TDelayCase> {};

TEST_P(MeasuredDelay, ComesBack) {
  const TDelayCase& Case = GetParam();
  test::TLedRecordingSpec Spec;
  Spec.Leds = {{Case.DelayMs}, {Case.DelayMs + 5}, {Case.DelayMs + 10}};
  Spec.Noise = Case.Noise;
  Spec.StartMs = Case.StartMs;
  const std::string Text = test::LedRecording(Spec);
  TNocturoState State;
  TAqdModule Module;
  test::LoadText(Text, State, Module);
  for (int Led = 1; Led <= 3; ++Led) {
    const double Expected = Case.DelayMs + 5 * (Led - 1);
    ASSERT_TRUE(AnalyseLed(State, Module, Module.AqdDataLines, Led)) << Module.LedReportLine;
    const TRecRegLin& Point = Module.RegLinPoints.back();
    EXPECT_EQ(Point.Signal, Led);
    EXPECT_EQ(Point.StartingY, 100.0 + 200 * (Led - 1));
    EXPECT_NEAR(Point.Mean, Expected, Case.Noise == 0 ? 0.051 : 1.5);
    const auto Csv = CutFields(Module.LedCsvLine);
    ASSERT_EQ(Csv.size(), 9u);
    EXPECT_EQ(Csv[8], "102");  // 104 pulses, the first and the last dropped
    if (Case.Noise == 0) {
      EXPECT_EQ(Csv[3], FixedNumber(Expected, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, MeasuredDelay,
    ::testing::Values(TDelayCase{0, 0, kEightPm}, TDelayCase{8, 0, kEightPm + 7},
                      TDelayCase{23, 0, kEightPm + 13}, TDelayCase{37, 0, kEightPm + 500},
                      TDelayCase{12, 20, kEightPm + 3}, TDelayCase{30, 60, kEightPm + 21}),
    [](const auto& Info) { return CaseName(Info.param); });

}  // namespace
}  // namespace nocturo
