// Whole runs of the check: the report and the results file line for line, and every way a run
// can end.
#include <gtest/gtest.h>

#include <filesystem>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/header_scan.h"
#include "common/nocturo_error.h"
#include "common/results_writer.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;

// Puts Break between lines and none after the last one. Results-file comparisons therefore add
// their final CRLF separately.
std::string Joined(const std::vector<std::string>& Lines, std::string_view Break) {
  std::string Text;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0) Text += Break;
    Text += Lines[I];
  }
  return Text;
}

// The report's column heading, compared character for character, spacing included.
const std::string kLedHeader = "Signal Threshold     Y     Mean   Std.Dev  Jitter   Max     Min";
const std::string kCsvHeading =
    "Signal, Threshold, StartingY, Mean, StdDev, Jitter(3σ), Max, Min, PPS Num";
// The 25-dash rule, as wide as the underline of the report title.
const std::string kDashes(25, '-');

// Report lines up to the LED rows as the recording builder's defaults produce them: camera name,
// 100 ms PPS, and a measured 40.00 ms exposure. The empty last entry is the blank line before the
// rows.
std::vector<std::string> ReportTop() {
  return {"Results Acquisition Delay",
          "=========================",
          "Camera            = test-cam",
          "PPS duration      = 100 ms",
          "Expected exposure = 40 ms",
          "Actual exposure   = 40.00 ms",
          kDashes,
          kLedHeader,
          ""};
}

// Results-file lines up to the results section. The title and the input path are matched exactly
// as written, because the whole file is compared.
std::vector<std::string> FileTop(const std::string& Input) {
  return {"Nocturo v0.9.9.0 / Acquiqsition Delay",
          "",
          "Tangra v3.7.0.5",
          Input,
          "Camera = test-cam",
          "PPS Duration = 100 ms",
          "Expected exposure = 40 ms",
          "Actual exposure   = 40.00 ms",
          ""};
}

// Lines is taken by value, so ReportTop() + {...} builds a new vector and leaves both operands
// untouched.
std::vector<std::string> operator+(std::vector<std::string> Lines,
                                   const std::vector<std::string>& More) {
  Lines.insert(Lines.end(), More.begin(), More.end());
  return Lines;
}

class AcquisitionDelayRun : public ::testing::Test {
 protected:
  // Writes Spec's recording as Name, confirms it as the window does and runs the check.
  TCheckOutcome Run(const std::string& Name, const std::string& Text, std::uint16_t NbLED) {
    // CheckTangraHeader reads the file named in State, so the file must be written and named
    // before the header check runs.
    State.CsvFileName = Folder.Write(Name, Text);
    ApplyConfirmSettings(State);
    State.HeaderOk = CheckTangraHeader(State);
    State.NbLED = NbLED;
    const TCheckOutcome Outcome = ComputeAcquisitionDelay(State, Platform, Module);
    // What the caller shows: the report, once the run built one.
    const bool Built =
        Outcome == TCheckOutcome::Completed || Outcome == TCheckOutcome::ResultsNotSaved;
    Shown = Built ? Module.AqdReport : std::string();
    // Lets tests tell an empty report apart from a run that showed none.
    ReportShown = Built;
    return Outcome;
  }
  std::string Recording(std::vector<test::TLed> Leds) const {
    test::TLedRecordingSpec Spec;
    Spec.Leds = std::move(Leds);
    return test::LedRecording(Spec);
  }
  std::string ResultsPath(const std::string& Base) const {
    return (Folder.Path() / (Base + "_AQD0.9.9.0_Results.csv")).string();
  }

  test::TTempFolder Folder;
  test::TFakePlatform Platform;
  TNocturoState State;
  TAqdModule Module;
  std::string Shown;
  bool ReportShown = false;
};

// One LED lit 8 ms after each PPS gives threshold 0, StartingY 100.0, mean 8.0 with no spread, and
// 102 pulses kept in the CSV's last column.
TEST_F(AcquisitionDelayRun, OneLedReportAndFileLineForLine) {
  EXPECT_EQ(Run("rec.csv", Recording({{8}}), 1), TCheckOutcome::Completed);
  const std::string Results = ResultsPath("rec");
  EXPECT_EQ(Shown, Joined(ReportTop() +
                              std::vector<std::string>{
                                  "  1         0     100.0     8.0     0.0     0.0     8.0     8.0",
                                  kDashes, "Results saved in file:", Results, "", kDashes, "END."},
                          "\n"));
  // The file uses CRLF breaks and ends with one, while the report uses LF and no trailing break.
  EXPECT_EQ(ReadWholeFile(Results),
            Joined(FileTop(State.CsvFileName) +
                       std::vector<std::string>{"Acquisition Delay Signal:", kCsvHeading,
                                                "1,0,100.0,8.0,0.0,0.0,8.0,8.0,102"},
                   "\r\n") +
                "\r\n");
  EXPECT_EQ(State.ResultsFileName, Results);
  EXPECT_EQ(Module.AqdReport, Shown);
  EXPECT_TRUE(ReportShown);
  // A clean run shows no box.
  EXPECT_TRUE(Platform.Messages.empty());
  // The lines of the file live for the run only.
  EXPECT_EQ(Module.AqdLines.size(), 0u);
  EXPECT_TRUE(Module.AqdDataLines.empty());
}

// Delays of 10, 14 and 18 ms at StartingY 100, 300 and 500 rise by 4 ms per 200 lines. That gives
// slope 4/200 = 0.02, intercept 10 − 0.02×100 = 8, and an exact fit with R² = 1.
TEST_F(AcquisitionDelayRun, ThreeLedsWithRegression) {
  EXPECT_EQ(Run("three.csv", Recording({{10}, {14}, {18}}), 3), TCheckOutcome::Completed);
  const std::string Results = ResultsPath("three");
  EXPECT_EQ(Shown, Joined(ReportTop() +
                              std::vector<std::string>{
                                  "  1         0     100.0    10.0     0.0     0.0    10.0    10.0",
                                  "  2         0     300.0    14.0     0.0     0.0    14.0    14.0",
                                  "  3         0     500.0    18.0     0.0     0.0    18.0    18.0",
                                  kDashes, "Linear regression results:", "", "Slope     = 0.02",
                                  "Intercept = 8", "Coeff. R² = 1", kDashes,
                                  "Results saved in file:", Results, "",
                                  "To calculate the Acquisition Delay for a specific Y line, ",
                                  "see this file and the Help.", kDashes, "END."},
                          "\n"));
  // The formula row holds spreadsheet references. FileTop's nine lines plus three regression lines
  // put Slope in B13 and Intercept in B14. A18 is the empty cell on the formula's own row, left
  // for the user's line number.
  EXPECT_EQ(ReadWholeFile(Results), Joined(FileTop(State.CsvFileName) +
                                               std::vector<std::string>{
                                                   "Linear regression results:",
                                                   "Acq. Delay = ,0.02 * Ligne number  + 8",
                                                   "Correlation R² = ,1",
                                                   "Slope = ,0.02",
                                                   "Intercept =,8",
                                                   "",
                                                   "Acquisition Delay Calculus for Ligne Number:",
                                                   "Line Number, Acquisition Delay",
                                                   ",=$B$13*A18+$B$14",
                                                   "",
                                                   "",
                                                   "Acquisition Delay Signal:",
                                                   kCsvHeading,
                                                   "1,0,100.0,10.0,0.0,0.0,10.0,10.0,102",
                                                   "2,0,300.0,14.0,0.0,0.0,14.0,14.0,102",
                                                   "3,0,500.0,18.0,0.0,0.0,18.0,18.0,102",
                                               },
                                           "\r\n") +
                                        "\r\n");
}

// With LED 2 failed only two points remain, so no regression is printed, though the Y-line hint
// stays. The file puts an empty line where the regression block would be.
TEST_F(AcquisitionDelayRun, ThreeLedsWithoutRegressionWhenLed2Fails) {
  EXPECT_EQ(Run("led2.csv", Recording({{10}, {14, false}, {18}}), 3), TCheckOutcome::Completed);
  const std::string Results = ResultsPath("led2");
  EXPECT_EQ(Shown, Joined(ReportTop() +
                              std::vector<std::string>{
                                  "  1         0     100.0    10.0     0.0     0.0    10.0    10.0",
                                  "  2    ERROR: Threshold value too low.",
                                  "  3         0     500.0    18.0     0.0     0.0    18.0    18.0",
                                  kDashes, "Results saved in file:", Results, "",
                                  "To calculate the Acquisition Delay for a specific Y line, ",
                                  "see this file and the Help.", kDashes, "END."},
                          "\n"));
  EXPECT_EQ(ReadWholeFile(Results),
            Joined(FileTop(State.CsvFileName) +
                       std::vector<std::string>{"", "Acquisition Delay Signal:", kCsvHeading,
                                                "1,0,100.0,10.0,0.0,0.0,10.0,10.0,102",
                                                "2,ERROR: Threshold value too low.",
                                                "3,0,500.0,18.0,0.0,0.0,18.0,18.0,102"},
                   "\r\n") +
                "\r\n");
  // The failed LED adds no regression point.
  EXPECT_EQ(Module.RegLinPoints.size(), 2u);
}

// A single failed LED still ends Completed, and its error row is written to the file.
TEST_F(AcquisitionDelayRun, OneLedThatFailsStillWritesItsLines) {
  EXPECT_EQ(Run("dark.csv", Recording({{8, false}}), 1), TCheckOutcome::Completed);
  const std::string Results = ResultsPath("dark");
  EXPECT_EQ(Shown, Joined(ReportTop() +
                              std::vector<std::string>{"  1    ERROR: Threshold value too low.",
                                                       kDashes, "Results saved in file:", Results,
                                                       "", kDashes, "END."},
                          "\n"));
  EXPECT_TRUE(ReadWholeFile(Results).ends_with("\r\nAcquisition Delay Signal:\r\n" + kCsvHeading +
                                               "\r\n1,ERROR: Threshold value too low.\r\n"));
}

// Counts other than 1 and 3 are refused with one warning box without a caption. Nothing is written
// and no report is shown.
TEST_F(AcquisitionDelayRun, OtherLedCountsAskForAChoiceAndDoNothingElse) {
  // A previous results name, which a refused run must leave as it was.
  State.ResultsFileName = "earlier.csv";
  for (const std::uint16_t NbLED : {0, 2, 4}) {
    Platform.Messages.clear();
    EXPECT_EQ(Run("rec.csv", Recording({{8}}), NbLED), TCheckOutcome::NotRun);
    ASSERT_EQ(Platform.Messages.size(), 1u);
    EXPECT_EQ(Platform.Messages[0].Text, "Select \"1 LED Signal\" or \"3 LED Signal\" please!");
    EXPECT_EQ(Platform.Messages[0].Caption, "");
    EXPECT_EQ(Platform.Messages[0].Icon, TMessageIcon::Warning);
  }
  EXPECT_FALSE(std::filesystem::exists(ResultsPath("rec")));
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
  EXPECT_EQ(Shown, "");
  EXPECT_FALSE(ReportShown);
  EXPECT_EQ(Platform.CloseCount, 0);
}

TEST_F(AcquisitionDelayRun, ResultsNotSavedIsSaidInTheReport) {
  // A folder where the results file should be: every write fails, and the user cancels.
  std::filesystem::create_directories(ResultsPath("rec"));
  State.ResultsFileName = "earlier.csv";
  Platform.AnswerRetry(1);
  EXPECT_EQ(Run("rec.csv", Recording({{8}}), 1), TCheckOutcome::ResultsNotSaved);
  // The retry prompt comes first, and the file-error box follows it.
  ASSERT_EQ(Platform.Messages.size(), 2u);
  EXPECT_EQ(Platform.Messages[0].Kind, test::TFakePlatform::TMessage::TKind::Retry);
  EXPECT_TRUE(Platform.Messages[1].Text.starts_with("Rewrite\nFile handling error occurred."));
  EXPECT_NE(Shown.find("\n-------------------------\nResults NOT saved, file "
                       "error:\n" +
                       ResultsPath("rec") + "\n\n"),
            std::string::npos);
  // The not-saved notice takes the place of the saved notice rather than joining it.
  EXPECT_EQ(Shown.find("Results saved"), std::string::npos);
  // A failed save keeps the previous results name in the state.
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
  EXPECT_TRUE(ReportShown);
}

TEST_F(AcquisitionDelayRun, BadDataRowEndsTheRunWithoutWriting) {
  State.ResultsFileName = "earlier.csv";
  const std::string Good = Recording({{8}, {12}, {16}});
  // A blank line amid the rows (file line 118), and a word in LED 2's Signal of the last row.
  std::string Blank = Good;
  // Inserting a newline right after the one before row 101 leaves an empty line where that row
  // began.
  Blank.insert(Blank.find("\n101,") + 1, "\n");
  const std::string Word = Good + "2601,[20:01:44.007],1000,1000,x,1000,1000,1000\n";
  // LED 2's word comes first in the file, but LED 1 is read first: its error is the one told.
  std::string Both = Good + "2601,[20:01:44.007],1000,y,1000,1000,1000,1000\n";
  const std::size_t Row6 = Both.find("\n6,[") + 1;
  std::size_t Field4 = Row6;
  // Skipping four commas lands on field index 4, which is LED 2's first value in row 6.
  for (int Comma = 0; Comma < 4; ++Comma) Field4 = Both.find(',', Field4) + 1;
  Both.replace(Field4, Both.find(',', Field4) - Field4, "z");
  for (const auto& [Text, Message] :
       {std::pair{Blank,
                  "Line 118 of the CSV file has too few fields: the values are read in fields 2 "
                  "and 3."},
        std::pair{Word, "Line 2618 of the CSV file: field 4 (\"x\") is not a number."},
        std::pair{Both, "Line 2618 of the CSV file: field 3 (\"y\") is not a number."}}) {
    // Row errors arrive as a TNocturoError exception, not as an outcome.
    try {
      Run("bad.csv", Text, 3);
      ADD_FAILURE() << "no error";
    } catch (const TNocturoError& Error) {
      EXPECT_STREQ(Error.what(), Message);
    }
    // A read error leaves no file, keeps the earlier results name, and empties the module's file
    // lines.
    EXPECT_FALSE(std::filesystem::exists(ResultsPath("bad")));
    EXPECT_EQ(State.ResultsFileName, "earlier.csv");
    EXPECT_EQ(Shown, "");
    EXPECT_EQ(Module.AqdLines.size(), 0u);
  }
  // A run of one LED reads no other LED's fields.
  EXPECT_EQ(Run("word.csv", Word, 1), TCheckOutcome::Completed);
}

TEST_F(AcquisitionDelayRun, RefusedRecordingEndsTheApplication) {
  // The real export's frames are about 60 ms apart.
  const std::string Input =
      ReadWholeFile(test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"));
  // A wrong exposure ends the whole application: one captioned box, one close request, no report
  // and no file.
  EXPECT_EQ(Run("real.csv", Input, 3), TCheckOutcome::ApplicationEnded);
  ASSERT_EQ(Platform.Messages.size(), 1u);
  EXPECT_EQ(Platform.Messages[0].Caption, "Video problems");
  EXPECT_EQ(Platform.Messages[0].Text,
            "The actual exposure time is 60.01 ms instead of the 40 ms required for accurate "
            "calculations.\nCheck the CSV file and look for the cause of this discrepancy.\n"
            "END OF THE APPLICATION.");
  EXPECT_EQ(Platform.CloseCount, 1);
  EXPECT_EQ(Shown, "");
  EXPECT_FALSE(ReportShown);
  EXPECT_FALSE(std::filesystem::exists(ResultsPath("real")));
}

// The cases fix how the .csv parts of the name are dropped, in any letter case. A folder named
// like a CSV file keeps its name, and a name without an extension just gets the suffix.
TEST_F(AcquisitionDelayRun, ResultsFileNamesKeepTheFolder) {
  struct TCase {
    const char* Input;
    const char* Results;
  };
  for (const TCase& Case : {TCase{"rec.csv", "rec_AQD0.9.9.0_Results.csv"},
                            TCase{"REC.Csv", "REC_AQD0.9.9.0_Results.csv"},
                            TCase{"a.csv/rec.csv", "a.csv/rec_AQD0.9.9.0_Results.csv"},
                            TCase{"rec.csv.old.CSV", "rec.old_AQD0.9.9.0_Results.csv"},
                            TCase{"recording", "recording_AQD0.9.9.0_Results.csv"}}) {
    // Folder.Write places each input inside the temporary folder, so the expected results path is
    // rebuilt from the same folder.
    EXPECT_EQ(Run(Case.Input, Recording({{8}}), 1), TCheckOutcome::Completed);
    const std::string Expected = (Folder.Path() / Case.Results).string();
    EXPECT_EQ(Module.AqdFileName, Expected);
    EXPECT_EQ(State.ResultsFileName, Expected);
    EXPECT_TRUE(std::filesystem::exists(Expected)) << Expected;
  }
}

// The later one-LED run keeps no regression text or points from the earlier run, and the results
// name follows the newest run.
TEST_F(AcquisitionDelayRun, ALaterRunKeepsNothingOfAnEarlierOne) {
  ASSERT_EQ(Run("three.csv", Recording({{10}, {14}, {18}}), 3), TCheckOutcome::Completed);
  ASSERT_EQ(Run("one.csv", Recording({{20}}), 1), TCheckOutcome::Completed);
  EXPECT_EQ(Shown.find("regression"), std::string::npos);
  EXPECT_NE(Shown.find("\n  1         0     100.0    20.0"), std::string::npos);
  EXPECT_EQ(Module.RegLinPoints.size(), 1u);
  EXPECT_EQ(State.ResultsFileName, ResultsPath("one"));
}

// 70000 frames is more than a 16-bit count can hold.
TEST_F(AcquisitionDelayRun, RecordingsOfMoreThan65535LinesKeepFullCounts) {
  test::TLedRecordingSpec Spec;
  Spec.Leds = {{8}};
  Spec.Frames = 70000;
  Spec.StartMs = 3600000;
  // At 40 ms per frame, 70000 frames span 2800 s, so 2800 pulses less the dropped first and last
  // leaves 2798.
  EXPECT_EQ(Run("long.csv", test::LedRecording(Spec), 1), TCheckOutcome::Completed);
  EXPECT_TRUE(
      ReadWholeFile(ResultsPath("long")).ends_with("\r\n1,0,100.0,8.0,0.0,0.0,8.0,8.0,2798\r\n"));
}

}  // namespace
}  // namespace nocturo
