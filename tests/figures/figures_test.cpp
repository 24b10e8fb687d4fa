// The chart series each check keeps, held against the report and the results file of the same
// run: a chart must show the numbers the text states, and keeping it must change neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "checks/timestamps/timestamps.h"
#include "common/header_scan.h"
#include "common/number_forms.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/occulted_signal/cos_test_files.h"
#include "tests/support/tangra_export.h"
#include "tests/support/test_support.h"
#include "tests/timestamps/timestamps_fixture.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;

// The text after Label on its line of Report, or "missing".
std::string ValueAfter(const std::string& Report, std::string_view Label) {
  const std::size_t At = Report.find("\n" + std::string(Label));
  if (At == std::string::npos) return "missing";
  const std::size_t Start = At + 1 + Label.size();
  return Report.substr(Start, Report.find('\n', Start) - Start);
}

std::size_t NumbersIn(const std::vector<double>& Values) {
  return static_cast<std::size_t>(
      std::count_if(Values.begin(), Values.end(), [](double V) { return !std::isnan(V); }));
}

// ---- Occulted signal ----

class CosFigure : public ::testing::Test {
 protected:
  CosFigure() {
    ApplyConfirmSettings(State);
    State.ThousandSeparator = " ";
  }

  void Run(const std::string& Name, std::string_view Text, double MagDrop = 1) {
    State.CsvFileName = Folder.Write("obs/" + Name, Text);
    ASSERT_TRUE(CheckTangraHeader(State));
    State.MagDrop = MagDrop;
    CheckOccultedSignal(State, Platform, Module);
  }

  // Every level drawn is the number the report prints on its line.
  void ExpectLevelsOfTheReport() const {
    const TCosFigure& F = Module.Figure;
    const auto Text = [this](double Value) { return ReportNumber(Value, State.ThousandSeparator); };
    EXPECT_EQ(Text(F.Mean), ValueAfter(State.CosReport, "ADU Mean           : "));
    EXPECT_EQ(Text(F.Threshold2Sigma), ValueAfter(State.CosReport, "Threshold 2σ       : "));
    EXPECT_EQ(Text(F.Threshold3Sigma), ValueAfter(State.CosReport, "Threshold 3σ       : "));
    EXPECT_EQ(Text(F.Occulted), ValueAfter(State.CosReport, "ADU occulted       : "));
    EXPECT_EQ(F.MagDrop, State.MagDrop);
    EXPECT_EQ(F.Frames.size(), Module.CosTotalFrames);
    EXPECT_EQ(F.Values.size(), Module.CosTotalFrames);
  }

  test::TTempFolder Folder;
  test::TWorkingDirectory WorkingDirectory{Folder.Path()};
  test::TFakePlatform Platform;
  TNocturoState State;
  TCosModule Module;
};

TEST_F(CosFigure, WorkedExampleDrawsTheReportsLevels) {
  Run("run1.csv", test::CosFileOfDifferences({950, 1000, 1050}));
  const TCosFigure& F = Module.Figure;
  EXPECT_EQ(F.FileName, "run1.csv");
  EXPECT_EQ(F.Frames, (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(F.Values, (std::vector<double>{950, 1000, 1050}));
  EXPECT_EQ(F.Mean, 1000);
  EXPECT_EQ(F.Threshold2Sigma, 900);
  EXPECT_EQ(F.Threshold3Sigma, 850);
  EXPECT_EQ(F.Occulted, std::pow(10.0, -0.4) * 1000);
  ExpectLevelsOfTheReport();
}

TEST_F(CosFigure, SetAsideRowsAreGapsAndEveryRowKeepsAFrame) {
  // A refused signal, a frame number that cannot be read, a gap in the numbering, a short row.
  Run("rows.csv", std::string(test::kOneObjectHeader) + test::CosRow(7, "1950", "1000") +
                      "8,[08:48:48.706],abc,1000\nx,[08:48:48.746],2000,1000\n" +
                      test::CosRow(12, "2100", "1000") + "13\n");
  const TCosFigure& F = Module.Figure;
  EXPECT_EQ(F.Frames, (std::vector<double>{7, 8, 9, 12, 13}));
  ASSERT_EQ(F.Values.size(), 5u);
  EXPECT_EQ(F.Values[0], 950);
  EXPECT_TRUE(std::isnan(F.Values[1]));
  EXPECT_EQ(F.Values[2], 1000);
  EXPECT_EQ(F.Values[3], 1100);
  EXPECT_TRUE(std::isnan(F.Values[4]));
  EXPECT_EQ(NumbersIn(F.Values), Module.CosValidFrames);
  ExpectLevelsOfTheReport();
}

TEST_F(CosFigure, ScantOrNonFiniteValuesStillGiveTheReportsLevels) {
  const std::string H(test::kOneObjectHeader);
  const struct {
    const char* Name;
    std::string Text;
    std::size_t Points;
  } Cases[] = {
      {"no kept value", H + "7,[08:48:48.666],abc,1000\n8,[08:48:48.706],,1000\n", 2},
      {"one value", test::CosFileOfDifferences({950}), 1},
      {"infinite value", H + test::CosRow(7, "1e400", "1000") + test::CosRow(8, "1950", "1000"), 2},
      {"nan value", H + test::CosRow(7, "nan", "1000") + test::CosRow(8, "1950", "1000"), 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Run("edge.csv", Case.Text);
    EXPECT_EQ(Module.Figure.Values.size(), Case.Points);
    ExpectLevelsOfTheReport();
  }
  EXPECT_TRUE(std::isnan(Module.Figure.Values[0]));  // "nan" is kept, and drawn as a gap
}

// The real export: 1 occulted and 3 guiding stars. Each row keeps its time of day as written; the
// other objects are named, and their signal minus background read again when a chart asks.
TEST_F(CosFigure, KeepsTheTimesAndTheOtherObjectsOfEveryRow) {
  Run("camilleri.csv",
      test::ReadWholeFile(
          test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv")),
      0.8);
  const TCosFigure& F = Module.Figure;
  ASSERT_EQ(F.Times.size(), 1377u);
  EXPECT_EQ(F.Times[0], 31728.666);  // [08:48:48.666], to the double nearest the decimal
  EXPECT_EQ(F.Times[5], 31728.967);  // [08:48:48.967]
  ASSERT_EQ(F.Others.size(), 3u);
  for (std::size_t I = 0; I < 3; ++I) {
    EXPECT_EQ(F.Others[I].Object, static_cast<int>(I) + 2);
    EXPECT_EQ(F.Others[I].Type, "GuidingStar");
    EXPECT_TRUE(F.Others[I].Values.empty());
  }
  ASSERT_TRUE(F.ReadOtherValues);
  const auto Others = F.ReadOtherValues();
  ASSERT_EQ(Others.size(), 3u);
  for (const auto& Values : Others) EXPECT_EQ(Values.size(), 1377u);
  // Row 7,[08:48:48.666],87877,44718,104550,44342,100030,45198,167000,44012
  EXPECT_EQ(Others[0][0], 104550 - 44342);
  EXPECT_EQ(Others[2][0], 167000 - 44012);
  ExpectLevelsOfTheReport();
}

// A time or another object's field that cannot be read is a gap of its own; the target's value
// stays.
TEST_F(CosFigure, AnUnreadableTimeOrObjectIsAGap) {
  test::TTangraHeader Header;
  Header.Objects = test::StarsAtLines100(2);
  Run("two.csv", test::TangraExport(Header, {"7,[08:48:48.666],1950,1000,3000,1000",
                                             "8,[xx:48:48.706],1960,1000,3010,1000",
                                             "9,[08:48:48.746],1970,1000,abc,1000"}));
  const TCosFigure& F = Module.Figure;
  EXPECT_EQ(F.Values, (std::vector<double>{950, 960, 970}));
  ASSERT_EQ(F.Times.size(), 3u);
  EXPECT_TRUE(std::isnan(F.Times[1]));
  EXPECT_EQ(F.Times[2], 31728.746);
  ASSERT_EQ(F.Others.size(), 1u);
  const auto Others = F.ReadOtherValues();
  ASSERT_EQ(Others.size(), 1u);
  EXPECT_EQ(Others[0][0], 2000);
  EXPECT_EQ(Others[0][1], 2010);
  EXPECT_TRUE(std::isnan(Others[0][2]));
  // A file that no longer has the rows the check read gives nothing.
  std::filesystem::resize_file(State.CsvFileName,
                               std::filesystem::file_size(State.CsvFileName) - 38);
  EXPECT_TRUE(F.ReadOtherValues().empty());
}

TEST_F(CosFigure, EachRunStartsAfreshAndKeepingChangesNoText) {
  Run("three.csv", test::CosFileOfDifferences({950, 1000, 1050}));
  const std::string Report = State.CosReport;
  const std::string SideFile = ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt");
  Run("one.csv", test::CosFileOfDifferences({700}));
  EXPECT_EQ(Module.Figure.Values, (std::vector<double>{700}));
  EXPECT_EQ(Module.Figure.FileName, "one.csv");

  Module.KeepFigure = false;
  Run("three.csv", test::CosFileOfDifferences({950, 1000, 1050}));
  EXPECT_TRUE(Module.Figure.Frames.empty());
  EXPECT_TRUE(Module.Figure.Values.empty());
  EXPECT_TRUE(std::isnan(Module.Figure.Mean));
  EXPECT_EQ(State.CosReport, Report);
  EXPECT_EQ(ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt"), SideFile);
  const std::string Rows = ReadWholeFile(Folder.Path() / "obs" / "_CheckOccultSignal_Results.csv");
  const std::size_t First = Rows.find("\r\nthree.csv,");
  const std::size_t Last = Rows.rfind("\r\nthree.csv,");
  ASSERT_NE(First, Last);
  EXPECT_EQ(Rows.substr(First, Rows.find("\r\n", First + 2) - First),
            Rows.substr(Last, Rows.find("\r\n", Last + 2) - Last));
}

// ---- Timestamps ----

class CtsFigure : public ::testing::Test {
 protected:
  CtsFigure() {
    ApplyConfirmSettings(State);
    State.ThousandSeparator = " ";
    State.ExposureMs = 40;
  }

  // Runs the check on rows of "frame,time".
  void Run(std::initializer_list<std::string_view> Rows) {
    std::string Text(test::kCtsHeader);
    for (const std::string_view Row : Rows) Text.append(Row).append("\n");
    State.CsvFileName = Folder.Write("rec.csv", Text);
    ASSERT_TRUE(CheckTangraHeader(State));
    CheckTimestamps(State, Platform, Module);
  }

  // The rows of the results file that hold a ΔTime: frame, ΔTime and label texts.
  std::vector<std::vector<std::string>> IntervalRows() const {
    const std::string Content = ReadWholeFile(State.ResultsFileName);
    std::vector<std::vector<std::string>> Rows;
    std::size_t At = Content.find("Anomalie\r\n");
    for (At += 10; At < Content.size();) {
      const std::size_t End = Content.find("\r\n", At);
      std::vector<std::string> Fields;
      for (std::size_t From = At;;) {
        const std::size_t Comma = Content.find(',', From);
        if (Comma == std::string::npos || Comma > End) {
          Fields.push_back(Content.substr(From, End - From));
          break;
        }
        Fields.push_back(Content.substr(From, Comma - From));
        From = Comma + 1;
      }
      if (Fields.size() == 6 && !Fields[3].empty())
        Rows.push_back({Fields[0], Fields[3], Fields[5]});
      At = End + 2;
    }
    return Rows;
  }

  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  TNocturoState State;
  TCtsModule Module;
};

TEST_F(CtsFigure, IntervalsCarryTheResultsFilesLabels) {
  Run({"100,[20:00:00.000]", "101,[20:00:00.040]", "102,[20:00:00.087]", "103,[20:00:00.177]",
       "104,[2x:00:00.217]", "105,[20:00:00.217]", "x,[20:00:00.257]", "107,[20:00:00.357]"});
  const TCtsFigure& F = Module.Figure;
  EXPECT_EQ(F.FileName, "rec.csv");
  EXPECT_EQ(F.ExposureMs, 40);
  EXPECT_EQ(F.Frames, (std::vector<double>{101, 102, 103, 105, 106, 107}));
  EXPECT_EQ(F.UnreadableFrames, (std::vector<double>{104}));
  const auto Rows = IntervalRows();
  ASSERT_EQ(Rows.size(), F.Frames.size());
  ASSERT_EQ(F.Labels.size(), F.Frames.size());
  std::size_t Dropped = 0;
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    SCOPED_TRACE(Rows[I][0]);
    EXPECT_EQ(FixedNumber(F.DeltaMs[I], 1), Rows[I][1]);
    const char* Label = F.Labels[I] == TCtsFigureLabel::Jitter    ? "Jitter"
                        : F.Labels[I] == TCtsFigureLabel::Dropped ? "Dropped"
                                                                  : "";
    EXPECT_EQ(Label, Rows[I][2]);
    if (F.Labels[I] == TCtsFigureLabel::Dropped) ++Dropped;
  }
  EXPECT_EQ(Dropped, 2u);  // 90 ms before 103, 100 ms before 107
  // Each interval's end, to the check's 2^-31 of a day.
  ASSERT_EQ(F.Times.size(), F.Frames.size());
  EXPECT_NEAR(F.Times.front(), 20 * 3600 + 0.040, 1e-4);
  EXPECT_NEAR(F.Times.back(), 20 * 3600 + 0.357, 1e-4);
  EXPECT_EQ(std::to_string(Dropped), ValueAfter(State.CtsReport, "Dropped number     : "));
  EXPECT_EQ(F.Labels[1], TCtsFigureLabel::Jitter);
}

TEST_F(CtsFigure, RecordingsWithoutIntervalsGiveAnEmptySeries) {
  Run({"100,[20:00:00.000]"});
  EXPECT_TRUE(Module.Figure.Frames.empty());
  EXPECT_TRUE(Module.Figure.UnreadableFrames.empty());
  EXPECT_EQ(Module.Figure.ExposureMs, 40);

  Run({"100,[bad]", "101,", "102,[20:00:00"});
  EXPECT_TRUE(Module.Figure.Frames.empty());
  EXPECT_TRUE(Module.Figure.DeltaMs.empty());
  EXPECT_EQ(Module.Figure.UnreadableFrames, (std::vector<double>{100, 101, 102}));
}

TEST_F(CtsFigure, KeepingTheFigureChangesNoText) {
  const std::initializer_list<std::string_view> Rows{"100,[20:00:00.000]", "101,[20:00:00.047]",
                                                     "102,[20:00:00.127]"};
  Run(Rows);
  const std::string Report = State.CtsReport;
  const std::string Results = ReadWholeFile(State.ResultsFileName);
  Module.KeepFigure = false;
  Run(Rows);
  EXPECT_FALSE(Module.KeepFigure);
  EXPECT_TRUE(Module.Figure.Frames.empty());
  EXPECT_EQ(State.CtsReport, Report);
  EXPECT_EQ(ReadWholeFile(State.ResultsFileName), Results);
}

// A recording of Frames rows 40 ms apart from 20:00:00, without the frames of Missing, each
// frame's stamp moved by Off[frame] ms; the frame texts from Name.
struct TStampedRecording {
  int Frames = 40;
  int ExposureMs = 40;
  std::vector<int> Missing;
  std::map<int, int> Off;
  std::string (*Name)(int Frame) = [](int Frame) { return std::to_string(Frame); };
  std::string Unreadable;  // the frame text whose time cannot be read
  long long StartMs = 20 * 3600000LL;  // the clock at frame 0, wrapping at midnight

  std::vector<std::string> Rows() const {
    std::vector<std::string> Rows;
    for (int Frame = 1; Frame <= Frames; ++Frame) {
      if (std::find(Missing.begin(), Missing.end(), Frame) != Missing.end()) continue;
      const auto Shift = Off.find(Frame);
      const long long Ms =
          (StartMs + Frame * ExposureMs + (Shift == Off.end() ? 0 : Shift->second)) % 86400000;
      char Time[32];
      std::snprintf(Time, sizeof Time, "[%02lld:%02lld:%02lld.%03lld]", Ms / 3600000,
                    Ms / 60000 % 60, Ms / 1000 % 60, Ms % 1000);
      const std::string Text = Name(Frame);
      Rows.push_back(Text + "," + (Text == Unreadable ? std::string("[bad]") : Time));
    }
    return Rows;
  }
};

struct TLostCase {
  const char* Name;
  TStampedRecording Recording;
  std::size_t FramesLost;
  std::size_t BadStamps;
};

// Frames lost are told by the gaps in the frame numbers; a stamp that steps back is a bad
// stamp, though its interval is labelled "Dropped" as before.
TEST_F(CtsFigure, FramesLostComeFromTheFrameNumbersAndBadStampsApart) {
  const TLostCase Cases[] = {
      // Frames 10 and 30-32 missing, frame 17 stamped 60 ms early: -20 ms, then 100 ms.
      {"missing frames and a stamp read early",
       {.Missing = {10, 30, 31, 32}, .Off = {{17, -60}}},
       4,
       1},
      {"a repeated stamp", {.Off = {{8, -40}}}, 0, 1},
      // The interval after the unreadable time spans two exposures, but no frame is missing.
      {"an unreadable time", {.Unreadable = "12"}, 0, 0},
      {"fields numbered n.0 and n.5, one missing",
       {.Frames = 30,
        .ExposureMs = 20,
        .Missing = {21},
        .Name = [](int Frame) { return std::to_string(Frame / 2) + (Frame % 2 ? ".5" : ".0"); }},
       1,
       0},
      // The clock turning over at midnight steps back a whole day: no bad stamp.
      {"midnight", {.StartMs = 86400000LL - 400}, 0, 0},
      // Without frame numbers the dropped intervals tell: 120 ms at 40 ms lost two.
      {"no frame numbers",
       {.Missing = {5, 6}, .Name = [](int) { return std::string("frame"); }},
       2,
       0},
  };
  for (const TLostCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    State.ExposureMs = Case.Recording.ExposureMs;
    const std::vector<std::string> Rows = Case.Recording.Rows();
    for (const bool KeepFigure : {true, false}) {
      Module.KeepFigure = KeepFigure;
      std::string Text(test::kCtsHeader);
      for (const std::string& Row : Rows) Text.append(Row).append("\n");
      State.CsvFileName = Folder.Write("rec.csv", Text);
      ASSERT_TRUE(CheckTangraHeader(State));
      CheckTimestamps(State, Platform, Module);
      EXPECT_EQ(Module.Summary.FramesLost, Case.FramesLost);
      EXPECT_EQ(Module.Summary.BadStamps, Case.BadStamps);
      // Every bad stamp's interval is labelled "Dropped" all the same.
      EXPECT_GE(Module.Summary.DroppedCount, Case.BadStamps);
      if (KeepFigure) EXPECT_EQ(Module.Figure.FramesLost, static_cast<double>(Case.FramesLost));
    }
  }
}

// ---- Acquisition delay ----

class AqdFigure : public ::testing::Test {
 protected:
  TCheckOutcome Run(std::vector<test::TLed> Leds, std::uint16_t NbLED, std::size_t Frames = 2600) {
    test::TLedRecordingSpec Spec;
    Spec.Leds = std::move(Leds);
    Spec.Frames = Frames;
    State.CsvFileName = Folder.Write("rec.csv", test::LedRecording(Spec));
    ApplyConfirmSettings(State);
    State.HeaderOk = CheckTangraHeader(State);
    State.NbLED = NbLED;
    return ComputeAcquisitionDelay(State, Platform, Module);
  }

  // The LED's pulses are its runs above the threshold, first and last left out of the delays,
  // and its delays are those the report's statistics came from.
  void ExpectPulsesOfTheReport(std::size_t Index) const {
    const TAqdLedFigure& Led = Module.Figure.Leds[Index];
    const TAqdLedSummary& Summary = Module.Summary.PerLed[Index];
    SCOPED_TRACE("LED " + std::to_string(Led.Led));
    EXPECT_EQ(Led.Threshold, Summary.Threshold);
    ASSERT_GE(Led.Pulses.size(), 3u);
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < Led.Pulses.size(); ++I) {
      const TAqdFigurePulse& Pulse = Led.Pulses[I];
      EXPECT_EQ(Pulse.Kept, I > 0 && I + 1 < Led.Pulses.size());
      Kept += Pulse.Kept;
      // Frames run from 1 in the generated recording, so frame f is row f - 1.
      const auto Row = [](double Frame) { return static_cast<std::size_t>(Frame) - 1; };
      for (std::size_t R = Row(Pulse.FirstFrame); R <= Row(Pulse.LastFrame); ++R)
        EXPECT_GT(Led.Signal[R], Led.Threshold);
      EXPECT_FALSE(Led.Signal[Row(Pulse.LastFrame) + 1] > Led.Threshold);
    }
    EXPECT_EQ(Kept, Summary.Pulses);
    ASSERT_EQ(Led.PulseDelaysMs.size(), Summary.Pulses);
    EXPECT_EQ(MeanOf(Led.PulseDelaysMs), Summary.MeanMs);
    EXPECT_EQ(*std::max_element(Led.PulseDelaysMs.begin(), Led.PulseDelaysMs.end()), Summary.MaxMs);
    ASSERT_EQ(Led.PulseTimes.size(), Summary.Pulses);
    EXPECT_TRUE(std::is_sorted(Led.PulseTimes.begin(), Led.PulseTimes.end()));
    EXPECT_GT(Led.PulseTimes.front(), 0);
    EXPECT_LT(Led.PulseTimes.back(), Module.RecDuration);
  }

  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  TNocturoState State;
  TAqdModule Module;
};

TEST_F(AqdFigure, ThreeLedsDrawThePulsesUsedAndTheRegression) {
  ASSERT_EQ(Run({{10}, {14}, {18}}, 3), TCheckOutcome::Completed);
  const TAqdFigure& F = Module.Figure;
  EXPECT_EQ(F.FileName, "rec.csv");
  EXPECT_NEAR(F.FirstRowSeconds, 20 * 3600 + 0.007, 1e-4);  // times are kept to 2^-31 day
  ASSERT_EQ(F.Leds.size(), 3u);
  for (std::size_t I = 0; I < 3; ++I) {
    EXPECT_EQ(F.Leds[I].Led, static_cast<int>(I) + 1);
    ASSERT_EQ(F.Leds[I].Frames.size(), 2600u);
    EXPECT_EQ(F.Leds[I].Frames.front(), 1);
    EXPECT_EQ(F.Leds[I].Frames.back(), 2600);
    EXPECT_EQ(F.Leds[I].Signal.size(), 2600u);
    EXPECT_TRUE(F.Leds[I].Error.empty());
    ExpectPulsesOfTheReport(I);
  }
  EXPECT_EQ(F.Leds[0].Pulses.size(), 104u);  // the report's 102 and the two cut by the ends
  EXPECT_EQ(F.LineY, (std::vector<double>{100, 300, 500}));
  EXPECT_EQ(F.MeanDelayMs, (std::vector<double>{10, 14, 18}));
  EXPECT_EQ(F.Slope, Module.Summary.Slope);
  EXPECT_EQ(F.Intercept, Module.Summary.Intercept);
  EXPECT_EQ(F.RSquared, Module.Summary.RSquared);
  EXPECT_EQ(F.LineLeds, (std::vector<int>{1, 2, 3}));
  for (std::size_t I = 0; I < 3; ++I)
    EXPECT_EQ(F.Leds[I].DelayStdDevMs, Module.Summary.PerLed[I].StdDevMs);
  EXPECT_EQ(GeneralNumber(F.Slope), "0.02");
}

TEST_F(AqdFigure, AFailedLedKeepsItsSignalAndSaysWhy) {
  ASSERT_EQ(Run({{10}, {14, false}, {18}}, 3), TCheckOutcome::Completed);
  const TAqdFigure& F = Module.Figure;
  ASSERT_EQ(F.Leds.size(), 3u);
  EXPECT_EQ(F.Leds[1].Error, "ERROR: Threshold value too low.");
  EXPECT_TRUE(std::isnan(F.Leds[1].Threshold));
  EXPECT_TRUE(F.Leds[1].Pulses.empty());
  EXPECT_TRUE(F.Leds[1].PulseDelaysMs.empty());
  EXPECT_EQ(F.Leds[1].Signal.size(), 2600u);
  ExpectPulsesOfTheReport(0);
  ExpectPulsesOfTheReport(2);
  EXPECT_EQ(F.LineY, (std::vector<double>{100, 500}));
  EXPECT_TRUE(std::isnan(F.Slope));
}

TEST_F(AqdFigure, ARefusedRecordingHasNoLedAndKeepingChangesNoText) {
  ASSERT_EQ(Run({{10}}, 1, 1000), TCheckOutcome::ApplicationEnded);
  EXPECT_TRUE(Module.Figure.Leds.empty());
  EXPECT_EQ(Module.Figure.FileName, "rec.csv");

  ASSERT_EQ(Run({{8}}, 1), TCheckOutcome::Completed);
  ASSERT_EQ(Module.Figure.Leds.size(), 1u);
  EXPECT_TRUE(Module.Figure.LineY.empty());  // one LED: no line to fit
  const std::string Report = Module.AqdReport;
  const std::string Results = ReadWholeFile(State.ResultsFileName);
  Module.KeepFigure = false;
  ASSERT_EQ(Run({{8}}, 1), TCheckOutcome::Completed);
  EXPECT_TRUE(Module.Figure.Leds.empty());
  EXPECT_EQ(Module.AqdReport, Report);
  EXPECT_EQ(ReadWholeFile(State.ResultsFileName), Results);
}

}  // namespace
}  // namespace nocturo
