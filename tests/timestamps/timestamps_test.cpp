/*
 * Tests the timestamp check piece by piece and then as a whole run. CtsLabelOf labels one interval
 * against the exposure, ClassifyFrame turns one CSV row into a results row and updates a TCtsRun,
 * and TCtsRowText composes those rows and must match FixedNumber. CtsCountText and
 * BuildCtsResultsPath build the count texts and the results name. CheckTimestamps runs over a
 * whole file, writes the results beside the input and puts the report in the state. Each
 * file-level test follows the same order of calls: write the CSV, ApplyConfirmSettings,
 * CheckTangraHeader, set ExposureMs, then CheckTimestamps with a fake platform that records
 * prompts and answers Retry.
 */
#include "checks/timestamps/timestamps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>

#include "checks/timestamps/row_text.h"
#include "common/header_scan.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/time_utils.h"
#include "tests/support/test_support.h"
#include "tests/timestamps/timestamps_fixture.h"

namespace nocturo {
namespace {

using test::CrLfLines;
using test::CtsResultsHead;
using test::FileNamesIn;
using test::kCtsHeader;
using test::LfLines;
using test::ReadWholeFile;
using test::TFakePlatform;
using test::TTempFolder;

// The check run from the window's Next click on a file of kCtsHeader and Rows.
class CheckTimestampsTest : public ::testing::Test {
 protected:
  // Writes kCtsHeader plus Rows as Name in the temp folder and runs the check in the order it
  // needs. It returns the outcome; the results file and report are left in State and Folder for
  // the test to read.
  TCheckOutcome Run(std::string_view Rows, std::int32_t ExposureMs,
                    const std::string& Name = "run7.csv") {
    State.CsvFileName = Folder.Write(Name, std::string(kCtsHeader) + std::string(Rows));
    ApplyConfirmSettings(State);
    EXPECT_TRUE(CheckTangraHeader(State));
    // kCtsHeader has 17 lines and its column header is the last, at index 16 counting from zero; a
    // header check that stopped elsewhere would shift every row that follows.
    EXPECT_EQ(State.FrameNoLine, 16u);
    // ExposureMs is the exposure in ms that every interval in the run is labelled and measured
    // against.
    State.ExposureMs = ExposureMs;
    return CheckTimestamps(State, Platform);
  }
  // Builds the path of an expected file in the temp folder, so tests can compare against
  // ResultsFileName and read the results back.
  std::string InFolder(std::string_view Name) const { return (Folder.Path() / Name).string(); }

  TTempFolder Folder;
  TFakePlatform Platform;
  // State lives as long as the test, so a second Run in one test starts from whatever the first
  // left in it.
  TNocturoState State;
};

// Pins the label borders at a 40 ms exposure. 35.0 and 45.0 still get no label, while 34.9 and
// 45.1 are Jitter. 79.9 is Jitter and 80.0 is Dropped. An interval of zero or below is Dropped,
// yet 0.1 is Jitter. -86399960 is the interval from 23:59:59.960 to 00:00:00.000. A zero or
// negative exposure makes every interval Dropped.
TEST(CtsLabelOf, SetsTheBordersOnTheComputedInterval) {
  struct TCase {
    double Exposure;
    double DeltaTime;
    TCtsLabel Label;
  };
  const TCase Cases[] = {
      {40, 40.0, TCtsLabel::None},         {40, 45.0, TCtsLabel::None},
      {40, 35.0, TCtsLabel::None},         {40, 45.1, TCtsLabel::Jitter},
      {40, 34.9, TCtsLabel::Jitter},       {40, 79.9, TCtsLabel::Jitter},
      {40, 80.0, TCtsLabel::Dropped},      {40, 0.0, TCtsLabel::Dropped},
      {40, 0.1, TCtsLabel::Jitter},        {40, -3.0, TCtsLabel::Dropped},
      {40, -86399960, TCtsLabel::Dropped}, {0, 0.0, TCtsLabel::Dropped},
      {0, 40.0, TCtsLabel::Dropped},       {-40, 40.0, TCtsLabel::Dropped},
  };
  // Prints exposure and interval so a failing row of the table names itself.
  for (const auto& Case : Cases)
    EXPECT_EQ(CtsLabelOf(Case.Exposure, Case.DeltaTime), Case.Label)
        << Case.Exposure << " ms, interval " << Case.DeltaTime;
}

// Timestamps exactly 40, 45 or 80 ms apart give an interval a little above or below that,
// depending on the time of day, and the borders see the difference.
TEST(ClassifyFrame, BordersDependOnTheTimeOfDay) {
  struct TCase {
    const char* Previous;
    const char* Row;
    const char* Text;
  };
  // Both rows of each pair show the same rounded interval, 45.0 or 80.0, but get different labels.
  // At 20:00:00.000 the computed 45 ms interval stays within the border; at 20:00:00.002 it
  // crosses it. The label sees the unrounded difference of two seconds-of-day doubles. The last
  // case shows that a deviation from 0 computed that way can be written -0.0.
  const TCase Cases[] = {
      {"[20:00:00.000]", "9,[20:00:00.045]", "9,[20:00:00.045],72000.0450,45.0,-5.0,"},
      {"[20:00:00.002]", "9,[20:00:00.047]", "9,[20:00:00.047],72000.0470,45.0,-5.0,Jitter"},
      {"[20:00:00.000]", "9,[20:00:00.080]", "9,[20:00:00.080],72000.0800,80.0,-40.0,Jitter"},
      {"[20:00:00.002]", "9,[20:00:00.082]", "9,[20:00:00.082],72000.0820,80.0,-40.0,Dropped"},
      {"[20:00:00.000]", "9,[20:00:00.040]", "9,[20:00:00.040],72000.0400,40.0,0.0,"},
      {"[20:00:00.002]", "9,[20:00:00.042]", "9,[20:00:00.042],72000.0420,40.0,-0.0,"},
  };
  // No file is read here: ClassifyFrame is given the row text directly, so the state only needs
  // the confirm settings and an exposure.
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.ExposureMs = 40;
  for (const auto& Case : Cases) {
    // A fresh run per case, already started, so the row is measured against Previous rather than
    // treated as the first of the series.
    TCtsRun Run;
    Run.CtsSeriesStarted = true;
    Run.CtsReferenceTime = TimeToSeconds(Case.Previous);
    // Returns the row text, without its line end, and also appends it to the run.
    EXPECT_EQ(ClassifyFrame(State, Run, Case.Row, Run.CtsReferenceTime), Case.Text);
    // Each classified row is stored followed by CR LF, the line end of the results file.
    EXPECT_EQ(Run.CtsRowTexts, std::string(Case.Text) + "\r\n");
    // substr(2) drops "9," and leaves the bracketed time. A readable row becomes the new reference
    // for the next interval.
    EXPECT_EQ(Run.CtsReferenceTime, TimeToSeconds(std::string_view(Case.Row).substr(2)));
    EXPECT_EQ(Run.CtsStatsFrames, 1u);
    // One readable row after the reference adds exactly one interval and one stats frame.
    ASSERT_EQ(Run.CtsDeltaTimes.size(), 1u);
    const std::string_view Text = Case.Text;
    // The jitter and dropped counters move exactly with the label written at the end of the row
    // text.
    EXPECT_EQ(Run.CtsJitterCount, Text.ends_with("Jitter") ? 1u : 0u) << Case.Row;
    EXPECT_EQ(Run.CtsDroppedCount, Text.ends_with("Dropped") ? 1u : 0u) << Case.Row;
    // A readable row adds nothing to the anomaly log.
    EXPECT_TRUE(Run.CtsAnomalyLog.empty());
  }
}

// The row texts are written from whole milliseconds where that is safe; they must read exactly as
// the general number form writes the computed values, at every time of day and exposure.
TEST(ClassifyFrame, WritesTheNumbersAsTheGeneralFormDoes) {
  // Formats milliseconds since midnight as HH:MM:SS.mmm, with or without brackets; 72000045 gives
  // 20:00:00.045.
  const auto TimeText = [](std::int64_t Milliseconds, bool Brackets) {
    char Text[32];
    std::snprintf(
        Text, sizeof Text, Brackets ? "[%02d:%02d:%02d.%03d]" : "%02d:%02d:%02d.%03d",
        static_cast<int>(Milliseconds / 3600000), static_cast<int>(Milliseconds / 60000 % 60),
        static_cast<int>(Milliseconds / 1000 % 60), static_cast<int>(Milliseconds % 1000));
    return std::string(Text);
  };
  // Samples the whole day every 4999 ms, then every millisecond of the last two seconds before
  // midnight, from 86398000 to 86399999.
  std::vector<std::int64_t> Times;
  for (std::int64_t Ms = 0; Ms < 86400000; Ms += 4999) Times.push_back(Ms);
  for (std::int64_t Ms = 0; Ms < 2000; ++Ms) Times.push_back(86398000 + Ms);
  // Each step is how far before the row time the reference lies. The modulo below wraps the
  // reference into the day: Ms 10 with step 40 gives 86399970, that is 23:59:59.970, so the
  // interval is negative across midnight.
  const std::int64_t Steps[] = {0, 1, 40, 45, 80, 33, 1000, -86399960};
  // Zero, negative and both int32 extremes drive the deviation far from a whole number of tenths
  // and through every label.
  const std::int32_t Exposures[] = {40, 0, -7, 2147483647, -2147483647 - 1};

  TNocturoState State;
  ApplyConfirmSettings(State);
  std::size_t Case = 0;
  for (const std::int64_t Ms : Times) {
    // Steps and exposures cycle by the same counter over 8 and 5 entries, so the pairs keep
    // changing along the times.
    const std::int64_t Step = Steps[Case % std::size(Steps)];
    State.ExposureMs = Exposures[Case % std::size(Exposures)];
    ++Case;
    const std::int64_t PreviousMs = ((Ms - Step) % 86400000 + 86400000) % 86400000;
    // Every ninth case has a time without brackets, which must still be read and copied unchanged.
    const std::string Time = TimeText(Ms, Case % 9 != 0);
    const double Previous = TimeToSeconds(TimeText(PreviousMs, true));
    const double Seconds = TimeToSeconds(Time);
    // The expected numbers come from the same doubles the row is built from, written by
    // FixedNumber with 4 and 1 decimals.
    const double DeltaTime = (Seconds - Previous) * 1000;
    const double Deviation = static_cast<double>(State.ExposureMs) - DeltaTime;
    const TCtsLabel Label = CtsLabelOf(static_cast<double>(State.ExposureMs), DeltaTime);
    // Long frame texts overflow the small buffer a row is composed in.
    const std::string Frame = Case % 7 == 0 ? std::string(150 + Case % 100, '7') : "7";
    // The expected row is frame, time, seconds, interval and deviation, then a label or an empty
    // last cell.
    const std::string Expected = Frame + "," + Time + "," + FixedNumber(Seconds, 4) + "," +
                                 FixedNumber(DeltaTime, 1) + "," + FixedNumber(Deviation, 1) + "," +
                                 (Label == TCtsLabel::Dropped  ? "Dropped"
                                  : Label == TCtsLabel::Jitter ? "Jitter"
                                                               : "");

    TCtsRun Run;
    Run.CtsSeriesStarted = true;
    // The signal and background cells ",1,2" are read past and do not appear in the row text.
    ASSERT_EQ(ClassifyFrame(State, Run, Frame + "," + Time + ",1,2", Previous), Expected);
    ASSERT_EQ(Run.CtsRowTexts, Expected + "\r\n");
    // The reference must be exactly the seconds of this row, not a value rounded back from its
    // text.
    ASSERT_EQ(Run.CtsReferenceTime, Seconds) << Time;
    ASSERT_EQ(Run.CtsDeltaTimes, TArrayOfDouble{DeltaTime}) << Time;
  }
}

// The row composer writes a number from a whole one only where FixedNumber writes the same text:
// seconds a little off a whole millisecond, intervals and deviations a little off a whole
// number, of either sign and of any size, negative zero included. Its texts come out whole.
TEST(TCtsRowText, WritesWhatFixedNumberAndPlainCopiesWrite) {
  // Runs Write on a fresh composer and returns what AddTo appends to an empty string, so each call
  // shows one composed text on its own.
  const auto Text = [](auto Write) {
    TCtsRowText Row;
    Write(Row);
    std::string Rows;
    return std::string(Row.AddTo(Rows));
  };
  // A fixed seed keeps the 200000 random cases the same on every run.
  std::mt19937_64 Random(17);
  // Offsets of up to 0.06 land values just off and right on whole milliseconds or tenths, where
  // rounding is most likely to differ.
  std::uniform_real_distribution<double> Off(-0.06, 0.06);
  std::size_t Written = 0;
  for (int Case = 0; Case < 200000; ++Case) {
    const auto Whole = static_cast<double>(Random() % 86400000);
    const double Seconds = (Whole + Off(Random)) / 1000;
    long long Milliseconds = 0;
    // WholeMilliseconds decides whether Seconds may be written from a whole count of milliseconds.
    // Only when it accepts is the shortcut text compared with FixedNumber.
    if (TCtsRowText::WholeMilliseconds(Seconds, Milliseconds)) {
      ++Written;
      ASSERT_EQ(Text([&](TCtsRowText& Row) { Row.Seconds(Milliseconds); }), FixedNumber(Seconds, 4))
          << Seconds;
    }
    // Scale 1 spreads values over about ±43200000, 1e-5 over about ±432, and 1e-12 leaves almost
    // only the offset, so values near zero are tried too.
    const double Scale = Case % 3 == 0 ? 1 : Case % 3 == 1 ? 1e-5 : 1e-12;
    const double Value = (Whole - 43200000) * Scale + Off(Random);
    // Each value is tried with both signs, because negative values and negative zero must be
    // written as FixedNumber writes them.
    for (const double Tenths : {Value, -Value}) {
      long long Magnitude = 0;
      // As with milliseconds, the shortcut text is compared only where WholeTenths accepts the
      // value.
      if (TCtsRowText::WholeTenths(Tenths, Magnitude)) {
        ASSERT_EQ(Text([&](TCtsRowText& Row) { Row.Tenths(Tenths, Magnitude); }),
                  FixedNumber(Tenths, 1))
            << Tenths;
      }
    }
  }
  EXPECT_GT(Written, 100000u);  // the shortcut is taken, not only refused
  // Texts of every size are copied whole, whichever way their size copies them.
  const std::string Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Sizes 0 to 36 cover the empty text and every length up to the whole alphabet and digits. The
  // brackets around each part show that nothing is lost or added at either end.
  for (std::size_t Size = 0; Size <= Letters.size(); ++Size) {
    const std::string_view Part = std::string_view(Letters).substr(0, Size);
    EXPECT_EQ(Text([&](TCtsRowText& Row) { Row.Char('<').Text(Part).Char('>'); }),
              "<" + std::string(Part) + ">");
  }
  // Values that must be accepted as whole tenths: both zeros, small values that round to zero, and
  // one above 1e14.
  for (const double Tenths : {0.0, -0.0, -0.02, 0.044, -44.956, 1e14 + 1}) {
    long long Magnitude = 0;
    ASSERT_TRUE(TCtsRowText::WholeTenths(Tenths, Magnitude)) << Tenths;
    EXPECT_EQ(Text([&](TCtsRowText& Row) { Row.Tenths(Tenths, Magnitude); }),
              FixedNumber(Tenths, 1));
  }
}

// Rows whose time cannot be read, the short ones included, are logged and counted and leave the
// reference where it was.
TEST(ClassifyFrame, SetsAsideRowsWhoseTimeCannotBeRead) {
  struct TCase {
    const char* Row;
    const char* Text;
    const char* Log;
  };
  // An unreadable row keeps its frame and time cells as given, spaces included, leaves three cells
  // empty and ends with "Time(UT) anomalie". The log line is "Frame <frame>:--<time>--Time(UT)
  // anomalie.". A row without a comma gives an empty time, and an empty row an empty frame too.
  const TCase Cases[] = {
      {"12,[??:??:??.???],0,0", "12,[??:??:??.???],,,,Time(UT) anomalie",
       "Frame 12:--[??:??:??.???]--Time(UT) anomalie.\n"},
      {" 12 ,[20:00:01],0", " 12 ,[20:00:01],,,,Time(UT) anomalie",
       "Frame  12 :--[20:00:01]--Time(UT) anomalie.\n"},
      {"12", "12,,,,,Time(UT) anomalie", "Frame 12:----Time(UT) anomalie.\n"},
      {"", ",,,,,Time(UT) anomalie", "Frame :----Time(UT) anomalie.\n"},
  };
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.ExposureMs = 40;
  for (const auto& Case : Cases) {
    TCtsRun Run;
    Run.CtsSeriesStarted = true;
    // An arbitrary reference that the unreadable row must leave untouched.
    Run.CtsReferenceTime = 72000.5;
    EXPECT_EQ(ClassifyFrame(State, Run, Case.Row, Run.CtsReferenceTime), Case.Text);
    EXPECT_EQ(Run.CtsAnomalyLog, Case.Log);
    EXPECT_EQ(Run.CtsAnomalyCount, 1u);
    EXPECT_EQ(Run.CtsReferenceTime, 72000.5);
    EXPECT_TRUE(Run.CtsDeltaTimes.empty());
    EXPECT_EQ(Run.CtsStatsFrames, 0u);
  }
}

// A count of 0 is written bare, even when the total is 0, so nothing is divided. Otherwise the
// share is rounded half up: 1 of 200 is 0.5% and gives 1%, 1 of 201 is about 0.4975% and gives 0%,
// and 12 of 400 gives 3%.
TEST(CtsCountText, AddsTheShareRoundedHalfUp) {
  EXPECT_EQ(CtsCountText(0, 200), "0");
  EXPECT_EQ(CtsCountText(0, 0), "0");
  EXPECT_EQ(CtsCountText(1, 200), "1 (1%)");  // 0.5 rounds up
  EXPECT_EQ(CtsCountText(1, 201), "1 (0%)");
  EXPECT_EQ(CtsCountText(12, 400), "12 (3%)");
  EXPECT_EQ(CtsCountText(3, 3), "3 (100%)");
}

TEST(BuildCtsResultsPath, RemovesCsvFromTheFileNameOnly) {
  struct TCase {
    const char* Input;
    const char* Expected;
  };
  // ".csv" is matched in any case and only in the last path part, wherever it stands there:
  // "a.Csv.b.csv" becomes "a.b". A folder named "obs.csv.d" stays, and ".txt" is kept. The suffix
  // "_CTS<version>_Jitter=<jitter>_nJitt=<n>_nDrop=<n>.csv" is then appended.
  const TCase Cases[] = {
      {"/obs/run7.csv", "/obs/run7_CTS0.9.9.0_Jitter=4.3_nJitt=12_nDrop=0.csv"},
      {"/obs.csv.d/run.CSV", "/obs.csv.d/run_CTS0.9.9.0_Jitter=4.3_nJitt=12_nDrop=0.csv"},
      {"/obs/a.Csv.b.csv", "/obs/a.b_CTS0.9.9.0_Jitter=4.3_nJitt=12_nDrop=0.csv"},
      {"/obs/run7.txt", "/obs/run7.txt_CTS0.9.9.0_Jitter=4.3_nJitt=12_nDrop=0.csv"},
      {"run7.csv", "run7_CTS0.9.9.0_Jitter=4.3_nJitt=12_nDrop=0.csv"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(BuildCtsResultsPath(Case.Input, "0.9.9.0", "4.3", 12, 0), Case.Expected);
  // The jitter text is copied as given, and counts above 65535 are written in full.
  EXPECT_EQ(BuildCtsResultsPath("/o/r.csv", "0.9.9.0", "Nan", 70000, 65536),
            "/o/r_CTS0.9.9.0_Jitter=Nan_nJitt=70000_nDrop=65536.csv");
}

// Every label, an unreadable row between two readable ones, and the anomaly report.
TEST_F(CheckTimestampsTest, WritesTheResultsAndTheAnomalyReport) {
  // An earlier name in the state, to show that a completed run replaces it.
  State.ResultsFileName = "earlier.csv";
  // Row 4 is unreadable, so row 5 is measured from row 3: 165 - 85 = 80 ms, which is Dropped. The
  // six intervals are 40, 45, 80, 35, 60 and 0, so the mean is 260 / 6 = 43.3. The standard
  // deviation, dividing by n - 1, is 26.8, and 3σ is 80.3. 60 ms is Jitter and 0 ms is Dropped: 1
  // and 2 of 6, or 17% and 33%.
  EXPECT_EQ(Run("1,[20:00:00.000],100,50\n"
                "2,[20:00:00.040],100,50\n"
                "3,[20:00:00.085],100,50\n"
                "4,[??:??:??.???],0,0\n"
                "5,[20:00:00.165],100,50\n"
                "6,[20:00:00.200],100,50\n"
                "7,[20:00:00.260],100,50\n"
                "8,[20:00:00.260],100,50\n",
                40),
            TCheckOutcome::Completed);
  const std::string Path = InFolder("run7_CTS0.9.9.0_Jitter=80.3_nJitt=1_nDrop=2.csv");
  // The first row has no interval, so it ends after its seconds. The results file gives the
  // dropped count with its share.
  EXPECT_EQ(ReadWholeFile(Path),
            CtsResultsHead("40") +
                CrLfLines({",,Statistics ΔTime", ",,Stats frames number,6", ",,Mean,43.3",
                           ",,Std Deviation,26.8", ",,Max,80.0", ",,Min,0.0", ",,Jitter (3σ),80.3",
                           ",,Jitter number,1 (17%)", ",,Dropped number,2 (33%)", "",
                           "FrameNo, Time (UT), Time (s), ΔTime (ms), Deviation (ms),Anomalie",
                           "1,[20:00:00.000],72000.0000", "2,[20:00:00.040],72000.0400,40.0,0.0,",
                           "3,[20:00:00.085],72000.0850,45.0,-5.0,",
                           "4,[??:??:??.???],,,,Time(UT) anomalie",
                           "5,[20:00:00.165],72000.1650,80.0,-40.0,Dropped",
                           "6,[20:00:00.200],72000.2000,35.0,5.0,",
                           "7,[20:00:00.260],72000.2600,60.0,-20.0,Jitter",
                           "8,[20:00:00.260],72000.2600,0.0,40.0,Dropped"}));
  EXPECT_EQ(State.ResultsFileName, Path);
  // With anomalies the report says "Valid frames number" after a note on partial results, writes
  // the dropped count without its share and appends the anomaly count and log.
  EXPECT_EQ(State.CtsReport, LfLines({"RESULTS",
                                      "Statistics of differences between timestamps.",
                                      std::string(63, '='),
                                      "",
                                      "Total frames number: 8",
                                      "",
                                      "Partial results on valid Time(UT) frames only.",
                                      "",
                                      "Valid frames number: 6",
                                      "",
                                      "Mean               : 43.3",
                                      "Stand. Deviation   : 26.8",
                                      "Max                : 80.0",
                                      "Min                : 0.0",
                                      "Jitter (3σ)        : 80.3",
                                      "",
                                      "Jitter number      : 1 (17%)",
                                      "Dropped number     : 2",
                                      "",
                                      std::string(63, '-'),
                                      "Time(UT) anomalies found. Check your CSV file.",
                                      "",
                                      "Anomalie(s) number: 1",
                                      "",
                                      "Frame 4:--[??:??:??.???]--Time(UT) anomalie.",
                                      "",
                                      "",
                                      "Results saved in file:",
                                      Path,
                                      "",
                                      "More informations in this file.",
                                      std::string(63, '-'),
                                      "END."}));
  // A saved run shows no message to the user.
  EXPECT_TRUE(Platform.Messages.empty());
}

// No roll-over at midnight: the first frame after it is dropped and its interval counts.
TEST_F(CheckTimestampsTest, WritesTheNormalReportAcrossMidnight) {
  // The reference does not roll over at midnight: 00:00:00.000 minus 23:59:59.960 gives -86399960
  // ms, which is Dropped with a deviation of 40 + 86399960 = 86400000. The mean is (40 - 86399960
  // + 40) / 3 = -28799960. The last row has no line break.
  EXPECT_EQ(Run("1,[23:59:59.920],1,1\n2,[23:59:59.960],1,1\n3,[00:00:00.000],1,1\n"
                "4,[00:00:00.040],1,1",
                40),
            TCheckOutcome::Completed);
  const std::string Path = InFolder("run7_CTS0.9.9.0_Jitter=149649189.8_nJitt=0_nDrop=1.csv");
  EXPECT_EQ(
      ReadWholeFile(Path),
      CtsResultsHead("40") +
          CrLfLines({",,Statistics ΔTime", ",,Stats frames number,3", ",,Mean,-28799960.0",
                     ",,Std Deviation,49883063.3", ",,Max,40.0", ",,Min,-86399960.0",
                     ",,Jitter (3σ),149649189.8", ",,Jitter number,0", ",,Dropped number,1 (33%)",
                     "", "FrameNo, Time (UT), Time (s), ΔTime (ms), Deviation (ms),Anomalie",
                     "1,[23:59:59.920],86399.9200", "2,[23:59:59.960],86399.9600,40.0,0.0,",
                     "3,[00:00:00.000],0.0000,-86399960.0,86400000.0,Dropped",
                     "4,[00:00:00.040],0.0400,40.0,0.0,"}));
  // Without anomalies the report uses "Stats frames number", sets the jitter apart and has no
  // anomaly section.
  EXPECT_EQ(State.CtsReport, LfLines({"RESULTS",
                                      "Statistics of differences between timestamps.",
                                      std::string(63, '='),
                                      "",
                                      "Total frames number: 4",
                                      "",
                                      "Stats frames number: 3",
                                      "",
                                      "Mean               : -28799960.0",
                                      "Stand. Deviation   : 49883063.3",
                                      "Max                : 40.0",
                                      "Min                : -86399960.0",
                                      "",
                                      "Jitter (3σ)        : 149649189.8",
                                      "",
                                      "Jitter number      : 0",
                                      "Dropped number     : 1 (33%)",
                                      "",
                                      "Results saved in file:",
                                      Path,
                                      std::string(63, '-'),
                                      "END."}));
}

// The first readable row after an unreadable first row starts the series: no interval from a
// reference that does not exist.
TEST_F(CheckTimestampsTest, StartsTheSeriesAtTheFirstReadableRow) {
  // Row 1 is unreadable and row 2 has the time "bad". Row 3 starts the series without an interval,
  // so only the 40 ms from row 3 to row 4 is counted. An unreadable first row is written as "Error
  // Time(UT)" and is not in the anomaly count of 1.
  EXPECT_EQ(Run("1,[??:??:??.???],0,0\n2,bad\n3,[20:00:00.000],1,1\n4,[20:00:00.040],1,1\n", 40),
            TCheckOutcome::Completed);
  const std::string Results =
      ReadWholeFile(InFolder("run7_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv"));
  EXPECT_TRUE(Results.ends_with(
      CrLfLines({",,Stats frames number,1", ",,Mean,40.0", ",,Std Deviation,0.0", ",,Max,40.0",
                 ",,Min,40.0", ",,Jitter (3σ),0.0", ",,Jitter number,0", ",,Dropped number,0", "",
                 "FrameNo, Time (UT), Time (s), ΔTime (ms), Deviation "
                 "(ms),Anomalie",
                 "1,[??:??:??.???],,,,Error Time(UT)", "2,bad,,,,Time(UT) anomalie",
                 "3,[20:00:00.000],72000.0000", "4,[20:00:00.040],72000.0400,40.0,0.0,"})))
      << Results;
  EXPECT_NE(State.CtsReport.find(LfLines({"Total frames number: 4", "",
                                          "Partial results on valid Time(UT) frames only.", "",
                                          "Valid frames number: 1"})),
            std::string::npos)
      << State.CtsReport;
  // The log names the first row by its line in the file, the others by their frame text.
  EXPECT_NE(State.CtsReport.find(
                LfLines({"Anomalie(s) number: 1", "", "Frame 17 Error Time(UT)",
                         "Frame 2:--bad--Time(UT) anomalie.", "", "", "Results saved in file:"})),
            std::string::npos)
      << State.CtsReport;
}

// An unreadable first row alone still selects the anomaly report, with a count of 0.
TEST_F(CheckTimestampsTest, AnUnreadableFirstRowAloneSelectsTheAnomalyReport) {
  // "[20:00:00]" without milliseconds is unreadable. As the only bad row, the first one, it still
  // switches to the anomaly report, with a count of 0.
  Run("1,[20:00:00],0,0\n2,[20:00:00.000],1,1\n3,[20:00:00.040],1,1\n", 40);
  EXPECT_NE(State.CtsReport.find(LfLines({"Anomalie(s) number: 0", "", "Frame 17 Error Time(UT)",
                                          "", "", "Results saved in file:"})),
            std::string::npos)
      << State.CtsReport;
}

// Without any interval the statistics read "Nan", and the file is written all the same.
TEST_F(CheckTimestampsTest, WritesNanWithoutAnyInterval) {
  // A single row gives no interval. A row with an empty time cell and a trailing empty line gives
  // none either. Both must still complete and write a file.
  for (const char* Rows : {"1,[20:00:00.000],1,1\n", "1,[20:00:00.000],1,1\n2,,1,1\n\n"}) {
    SCOPED_TRACE(Rows);
    EXPECT_EQ(Run(Rows, 40), TCheckOutcome::Completed);
    const std::string Path = InFolder("run7_CTS0.9.9.0_Jitter=Nan_nJitt=0_nDrop=0.csv");
    EXPECT_EQ(State.ResultsFileName, Path);
    const std::string Results = ReadWholeFile(Path);
    EXPECT_NE(
        Results.find(CrLfLines({",,Stats frames number,0", ",,Mean,Nan", ",,Std Deviation,Nan",
                                ",,Max,Nan", ",,Min,Nan", ",,Jitter (3σ),Nan", ",,Jitter number,0",
                                ",,Dropped number,0", ""})),
        std::string::npos)
        << Results;
    EXPECT_NE(
        State.CtsReport.find(LfLines({"Mean               : Nan", "Stand. Deviation   : Nan",
                                      "Max                : Nan", "Min                : Nan"})),
        std::string::npos);
    // Both inputs give the same results name, so the first file is removed before the second run
    // writes and is read back.
    std::filesystem::remove(Path);
  }
  // The empty line at the end is no data row, like a final line break.
  EXPECT_NE(State.CtsReport.find("Total frames number: 2"), std::string::npos);
  // The row with an empty time cell is the one anomaly.
  EXPECT_NE(State.CtsReport.find("Anomalie(s) number: 1"), std::string::npos);
}

// The first run writes Name, which is then cut to 3 bytes. Running "run7.CSV" gives the same
// results name, because the extension is matched in any case, and the file is rewritten in full.
// The added row makes intervals 40 and 60: a mean of 50, a deviation of 14.14 dividing by n - 1,
// so 3σ is 42.4 with one Jitter. That is a new name, written beside the first.
TEST_F(CheckTimestampsTest, OverwritesTheSameResultsAndKeepsOthersBeside) {
  const std::string Rows = "1,[20:00:00.000],1,1\n2,[20:00:00.040],1,1\n";
  Run(Rows, 40);
  const std::string Name = "run7_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv";
  const std::string First = ReadWholeFile(InFolder(Name));
  std::filesystem::resize_file(InFolder(Name), 3);
  Run(Rows, 40, "run7.CSV");
  EXPECT_EQ(ReadWholeFile(InFolder(Name)), First);
  Run(Rows + "3,[20:00:00.100],1,1\n", 40);
  EXPECT_EQ(FileNamesIn(Folder.Path()),
            (std::vector<std::string>{"run7.CSV", "run7.csv", Name,
                                      "run7_CTS0.9.9.0_Jitter=42.4_nJitt=1_nDrop=0.csv"}));
}

// ".csv" in a folder name stays: the results land beside the input.
TEST_F(CheckTimestampsTest, WritesBesideTheInputWhateverItsFolderIsCalled) {
  // Folder.Write places the input in the subfolder, and the results must land there too, with
  // ".CSV" removed from the file name only.
  EXPECT_EQ(Run("1,[20:00:00.000],1,1\n2,[20:00:00.040],1,1\n", 40, "obs.csv.d/run.CSV"),
            TCheckOutcome::Completed);
  EXPECT_EQ(State.ResultsFileName,
            InFolder("obs.csv.d/run_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv"));
  EXPECT_EQ(FileNamesIn(Folder.Path() / "obs.csv.d"),
            (std::vector<std::string>{"run.CSV", "run_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv"}));
}

// A platform whose user clears the way before answering Retry.
class TUnblockingPlatform : public TFakePlatform {
 public:
  // Blocker is the folder in the results path that this platform removes when asked.
  explicit TUnblockingPlatform(std::filesystem::path Blocker) : Blocker(std::move(Blocker)) {}
  // Records the prompt through the base class, then removes the blocker before answering Retry, so
  // the next write attempt succeeds.
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    TFakePlatform::AskRetry(Text, Caption, Icon);
    std::filesystem::remove_all(Blocker);
    return TRetryAnswer::Retry;
  }

 private:
  std::filesystem::path Blocker;
};

// Two rows 40 ms apart give zero jitter and no labels, hence the results name below.
constexpr std::string_view kTwoRows = "1,[20:00:00.000],1,1\n2,[20:00:00.040],1,1\n";
constexpr std::string_view kTwoRowsName = "run7_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv";

// A folder in the way of the results file makes every write fail until it goes.
TEST_F(CheckTimestampsTest, CancelledSaveLeavesTheResultsNameAndSaysSo) {
  const std::string Path = InFolder(kTwoRowsName);
  // A folder, with a child, stands where the results file should go, so creating the file fails
  // with "Is a directory".
  std::filesystem::create_directories(std::filesystem::path(Path) / "held");
  State.ResultsFileName = "earlier.csv";
  // The fake answers Retry once; the second prompt, answered Cancel, ends the save.
  Platform.AnswerRetry(1);
  EXPECT_EQ(Run(kTwoRows, 40), TCheckOutcome::ResultsNotSaved);

  ASSERT_EQ(Platform.Messages.size(), 2u);  // Retry, then Cancel
  for (const auto& Message : Platform.Messages) {
    EXPECT_EQ(Message.Kind, TFakePlatform::TMessage::TKind::Retry);
    EXPECT_EQ(Message.Caption, "File error");
    EXPECT_EQ(Message.Icon, TMessageIcon::Error);
    // The prompt names the path, asks the user to close the file, and ends with the system's error
    // detail.
    EXPECT_EQ(Message.Text,
              LfLines({"Unable to create file:", Path, "This file is used by another process.", "",
                       "Check if this file is open.", "Close it and click OK.",
                       "Details: Is a directory"}));
  }
  // A cancelled save leaves the earlier results name in the state; the report closes by naming the
  // path that was not saved.
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
  EXPECT_TRUE(State.CtsReport.ends_with(
      LfLines({"", "Results NOT saved, file error:", Path, std::string(63, '-'), "END."})))
      << State.CtsReport;
  // Nothing half-written stays behind.
  EXPECT_EQ(FileNamesIn(Folder.Path()),
            (std::vector<std::string>{"run7.csv", std::string(kTwoRowsName)}));
}

// CheckTimestamps is called here directly because the fixture's Run always uses the fixture's
// Platform. Here an empty folder at the results path is removed while the first prompt is
// answered.
TEST_F(CheckTimestampsTest, RetriedSaveWritesOnceTheWayIsClear) {
  const std::string Path = InFolder(kTwoRowsName);
  std::filesystem::create_directories(Path);
  TUnblockingPlatform Unblocking(Path);
  State.CsvFileName = Folder.Write("run7.csv", std::string(kCtsHeader) + std::string(kTwoRows));
  ApplyConfirmSettings(State);
  ASSERT_TRUE(CheckTangraHeader(State));
  State.ExposureMs = 40;
  EXPECT_EQ(CheckTimestamps(State, Unblocking), TCheckOutcome::Completed);
  // One prompt, then the retried write succeeds and the run completes.
  EXPECT_EQ(Unblocking.Messages.size(), 1u);
  EXPECT_EQ(State.ResultsFileName, Path);
  EXPECT_TRUE(ReadWholeFile(Path).starts_with(CtsResultsHead("40")));
  EXPECT_NE(State.CtsReport.find(LfLines({"Results saved in file:", Path})), std::string::npos);
}

// A time out of range ends the run: no results file, the earlier report and name stay.
TEST_F(CheckTimestampsTest, ATimeOutOfRangeEndsTheRunWithoutResults) {
  // A time whose hour is 24 throws a TNocturoError naming the file line. The report and results
  // name set here must survive, and no results file may be created.
  State.CtsReport = "earlier report";
  State.ResultsFileName = "earlier.csv";
  try {
    Run("1,[20:00:00.000],1,1\n2,[24:00:00.040],1,1\n", 40);
    FAIL() << "the run went on";
  } catch (const TNocturoError& Error) {
    EXPECT_NE(std::string(Error.what()).find("Line 19"), std::string::npos) << Error.what();
  }
  EXPECT_EQ(State.CtsReport, "earlier report");
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
  EXPECT_EQ(FileNamesIn(Folder.Path()), std::vector<std::string>{"run7.csv"});
}

// Beyond 65,535 lines nothing wraps: counts, frame lines and the log stay whole.
TEST_F(CheckTimestampsTest, CountsFilesBeyondSixteenBitsInFull) {
  // 70000 rows 40 ms apart from 20:00:00.000. Row index 66000, frame 66001, has the time "[bad]".
  // So frame 66002 is measured 80 ms after frame 66000, the one Dropped. The valid frames are
  // 70000 less the first row and the bad one: 69998.
  constexpr int kRows = 70000;
  std::string Rows;
  for (int Row = 0; Row < kRows; ++Row) {
    const int Ms = Row * 40;
    char Time[32];
    // The last row is at 69999 × 40 = 2799960 ms, which is 46:39.960, so minutes never pass 59.
    std::snprintf(Time, sizeof Time, "[20:%02d:%02d.%03d]", Ms / 60000, Ms / 1000 % 60, Ms % 1000);
    Rows += std::to_string(Row + 1) + "," + (Row == 66000 ? "[bad]" : Time) + ",1,1\n";
  }
  EXPECT_EQ(Run(Rows, 40), TCheckOutcome::Completed);
  EXPECT_NE(State.CtsReport.find(LfLines({"Total frames number: 70000", "",
                                          "Partial results on valid Time(UT) frames only.", "",
                                          "Valid frames number: 69998"})),
            std::string::npos);
  EXPECT_NE(State.CtsReport.find("Dropped number     : 1\n"), std::string::npos);
  EXPECT_EQ(State.ResultsFileName, InFolder("run7_CTS0.9.9.0_Jitter=0.5_nJitt=0_nDrop=1.csv"));
  EXPECT_NE(State.CtsReport.find("Frame 66001:--[bad]--Time(UT) anomalie."), std::string::npos);
  const std::string Results = ReadWholeFile(State.ResultsFileName);
  EXPECT_NE(Results.find(",,Stats frames number,69998\r\n"), std::string::npos);
  // The last row is at 72000 + 2799.96 = 74799.9600 s.
  EXPECT_TRUE(Results.ends_with("\r\n70000,[20:46:39.960],74799.9600,40.0,0.0,\r\n"));
}

// The real export must run through; its summary stands here as the check gives it.
TEST_F(CheckTimestampsTest, RunsThroughARealTangraExport) {
  // A recorded export from the test data, copied into the temp folder so the results are written
  // there.
  const std::string Source =
      test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv");
  State.CsvFileName = InFolder("real.csv");
  std::filesystem::copy_file(Source, State.CsvFileName);
  ApplyConfirmSettings(State);
  ASSERT_TRUE(CheckTangraHeader(State));
  // This export was taken with 60 ms exposures. At that exposure none of its 1376 intervals is
  // Dropped and 10 are Jitter.
  State.ExposureMs = 60;
  ASSERT_EQ(CheckTimestamps(State, Platform), TCheckOutcome::Completed);

  EXPECT_EQ(State.ResultsFileName, InFolder("real_CTS0.9.9.0_Jitter=2.3_nJitt=10_nDrop=0.csv"));
  const std::string Results = ReadWholeFile(State.ResultsFileName);
  EXPECT_TRUE(Results.starts_with(
      CrLfLines({"Nocturo v0.9.9.0 / Check TimeStamps",
                 "",
                 "Tangra v3.7.0.5",
                 "D:\\SharpCap Captures\\(75975) 2000 CD121\\2025-12-04\\Light\\08_48_48Z_.adv",
                 "Camera = asi462mm",
                 "Exposition = 60 ms",
                 ",,Statistics ΔTime",
                 ",,Stats frames number,1376",
                 ",,Mean,60.0",
                 ",,Std Deviation,0.8",
                 ",,Max,66.0",
                 ",,Min,54.0",
                 ",,Jitter (3σ),2.3",
                 ",,Jitter number,10 (1%)",
                 ",,Dropped number,0",
                 "",
                 "FrameNo, Time (UT), Time (s), ΔTime (ms), Deviation (ms),Anomalie",
                 "7,[08:48:48.666],31728.6660",
                 "8,[08:48:48.726],31728.7260,60.0,0.0,",
                 "9,[08:48:48.786],31728.7860,60.0,-0.0,"})));
  // 17 lines come before the rows: 6 head lines, 9 statistics lines, a blank line and the column
  // header. Then 1377 rows follow.
  EXPECT_EQ(TTextLines::FromText(Results).size(), 17u + 1377u);
  EXPECT_NE(
      State.CtsReport.find(LfLines({"Total frames number: 1377", "", "Stats frames number: 1376"})),
      std::string::npos);
}

}  // namespace
}  // namespace nocturo
