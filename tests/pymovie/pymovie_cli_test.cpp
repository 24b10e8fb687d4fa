// PyMovie files through nocturo-cli, as a user runs them: the reports, the files written, the
// apertures chosen by name, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_exit.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/pymovie/pymovie_fixture.h"
#include "tests/pymovie/pymovie_from_tangra.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;
using test::Replaced;
using test::RunCli;
using test::TCliRun;
using test::ThreeApertures;

// Each test works in a temporary folder that is also the working directory, so files written
// beside the input or by a bare name land there.
class PyMovieCli : public ::testing::Test {
 protected:
  std::string Write(const std::string& Name, std::string_view Text) const {
    return Folder.Write(Name, Text);
  }
  std::string Path(const std::string& Name) const { return (Folder.Path() / Name).string(); }
  // Counts the folder's entries; a refused run that wrote nothing leaves only its input, a count
  // of 1.
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(
        std::filesystem::directory_iterator(Folder.Path()), std::filesystem::directory_iterator()));
  }

  test::TTempFolder Folder;
  test::TWorkingDirectory Here{Folder.Path()};
};

// Three LEDs 9, 15 and 21 ms late at image lines 100, 300 and 500, their apertures named, the
// columns in the order ledC, ledA, ledB.
std::string LedFile(bool ImageLines = true, std::size_t Leds = 3) {
  test::TLedRecordingSpec Spec;
  // Delays in column order: ledC 21, ledA 9, ledB 15 ms. resize keeps the first Leds entries, so a
  // one-LED file keeps ledC at 21 ms.
  Spec.Leds = {{21}, {9}, {15}};
  Spec.Leds.resize(Leds);
  test::TPyMovieFromTangra Options;
  Options.Names = {"ledC", "ledA", "ledB"};
  Options.ImageLines = ImageLines;
  return test::PyMovieFromTangra(test::LedRecording(Spec), Options);
}

TEST_F(PyMovieCli, RunsTheChecksAndNamesTheirFilesAsForATangraExport) {
  const std::string Input = Write("run42.csv", ThreeApertures());
  TCliRun Run = RunCli({"occulted-signal", "--mag-drop", "0.8", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_TRUE(Run.Out.starts_with("RESULTS\n")) << Run.Out;  // no aperture named: no line
  // ThreeApertures gives ten valid rows; the row is sought after a line break so that only a row
  // starting with the name matches.
  EXPECT_NE(ReadWholeFile(Path("_CheckOccultSignal_Results.csv")).find("\r\nrun42.csv,0.8,10,"),
            std::string::npos);

  Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  // The results name carries the version, the jitter and the counts; the source and camera lines
  // come from the PyMovie header.
  EXPECT_NE(ReadWholeFile(Path("run42_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv"))
                .find("\r\n# source: D:/obs/2024-03-05/run42\r\nCamera = unknown\r\n"),
            std::string::npos);

  // The LEDs by name, in another order than their columns; each named on a line of the report.
  const std::string Leds = Write("leds.csv", LedFile());
  // The list's order, not the columns', numbers the LEDs, and the blank before ledB does not stop
  // its name from matching.
  Run = RunCli({"acquisition-delay", "--leds", "3", "--objects", "ledA, ledB,ledC", Leds});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_TRUE(
      Run.Out.starts_with("LED 1 aperture     : ledA\nLED 2 aperture     : ledB\n"
                          "LED 3 aperture     : ledC\nResults Acquisition Delay\n"))
      << Run.Out;
  const std::string Results = ReadWholeFile(Path("leds_AQD0.9.9.0_Results.csv"));
  for (const char* Line : {"\r\n1,", "\r\n2,", "\r\n3,"})
    EXPECT_NE(Results.find(Line), std::string::npos) << Results;
  EXPECT_NE(Results.find(",300.00,9.0,"), std::string::npos) << Results;
  EXPECT_NE(Results.find(",500.00,15.0,"), std::string::npos) << Results;
  EXPECT_NE(Results.find(",100.00,21.0,"), std::string::npos) << Results;
}

TEST_F(PyMovieCli, KeepsTheRowsTextsInAnomaliesAndResults) {
  // The time of frame 105 (21:14:07.4400) becomes midnight, a Time(UT) anomaly, and frame 106
  // loses its first signal.
  std::string Text = Replaced(ThreeApertures(), "[21:14:07.4400]", "[00:00:00.0000]");
  Text = Replaced(Text, "106.00,[21:14:07.4800],385.00,", "106.00,[21:14:07.4800],,");
  // Fields: frames n.00 and n.50.
  for (int Frame = 101; Frame <= 109; ++Frame)
    Text = Replaced(Text, "\n" + std::to_string(Frame) + ".00,",
                    "\n" + std::to_string(100 + (Frame - 100) / 2) + (Frame % 2 ? ".50," : ".00,"));
  // After the loop, frames 101 to 109 read 100.50, 101.00, … 104.50: frame 105 is 102.50 and frame
  // 106 is 103.00, texts the anomalies and results keep as written.
  const std::string Input = Write("fields.csv", Text);

  TCliRun Run = RunCli({"occulted-signal", "--mag-drop", "0.8", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_NE(Run.Out.find("\nFrame 103.00 Signal(1)=[] Anomalie\n"), std::string::npos) << Run.Out;

  Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_NE(Run.Out.find("\nFrame 102.50:--[00:00:00.0000]--Time(UT) anomalie.\n"),
            std::string::npos)
      << Run.Out;
  // 23 is the length of Results saved in file: with its line break; the path fills the next line.
  const std::size_t Saved = Run.Out.find("Results saved in file:\n") + 23;
  const std::string Results =
      ReadWholeFile(Run.Out.substr(Saved, Run.Out.find('\n', Saved) - Saved));
  // From frame 100 at 07.2400 to 100.50 at 07.2800: 40 ms, no jitter.
  EXPECT_NE(Results.find("\r\n100.50,[21:14:07.2800],76447.2800,40.0,0.0,\r\n"), std::string::npos);
  // The row after the bad time is measured from 102.00 at 07.4000, 80 ms later: -40 ms off the
  // exposure, marked Dropped.
  EXPECT_NE(Results.find("\r\n102.50,[00:00:00.0000],,,,Time(UT) anomalie\r\n"
                         "103.00,[21:14:07.4800],76447.4800,80.0,-40.0,Dropped\r\n"),
            std::string::npos)
      << Results;
}

TEST_F(PyMovieCli, CountsExactIntervalsAcrossMidnight) {
  std::string Text = ThreeApertures();
  for (int Row = 0; Row < 10; ++Row) {
    const int Hundredths = 92 + 4 * Row;  // from 23:59:59.92, 40 ms apart
    char Time[32];
    // Hundredths 92 and 96 fall before midnight; from 100 on the clock reads 00:00:00 with
    // Hundredths % 100.
    std::snprintf(Time, sizeof Time, "[%s.%02d00]", Hundredths < 100 ? "23:59:59" : "00:00:00",
                  Hundredths % 100);
    // The replaced times run from 07.2400 to 07.6000 in 40 ms steps, one per row.
    Text = Replaced(Text, "[21:14:07." + std::to_string(2400 + 400 * Row) + "]", Time);
  }
  const std::string Input = Write("midnight.csv", Text);
  const TCliRun Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  // Max and min both 40 ms: the step over midnight is not taken as a negative interval.
  EXPECT_NE(Run.Out.find("Max                : 40.0\nMin                : 40.0\n"),
            std::string::npos)
      << Run.Out;
  const std::string Results =
      ReadWholeFile(Path("midnight_CTS0.9.9.0_Jitter=0.0_nJitt=0_nDrop=0.csv"));
  // Midnight is written as 86400 s, counted on from the previous day.
  EXPECT_NE(Results.find("\r\n102.00,[00:00:00.0000],86400.0000,40.0,0.0,\r\n"), std::string::npos)
      << Results;
}

TEST_F(PyMovieCli, RefusesBadInputAndWritesNothing) {
  const std::string Base = ThreeApertures();
  struct TCase {
    std::string Text;
    std::vector<std::string> Options;
    const char* Reason;
  };
  // Each bad text must be refused by all three checks, its reason in the error output.
  const TCase Cases[] = {
      {Base.substr(0, Base.find("100.00,")), {}, "no data row"},
      {Replaced(Base, "signal-led2,appsum-target", "signal-led1,appsum-target"), {}, "twice"},
      {Replaced(Base, "# aperture name: led2", "# aperture name: led,2"), {}, "holds a comma"},
      {Replaced(Base, ",0\n104.00,", ",0,7\n104.00,"), {}, "more fields than"},
      {Base, {"--objects", "Target"}, "no aperture named \"Target\"; its apertures are"},
  };
  const std::vector<std::vector<std::string>> Checks = {{"occulted-signal", "--mag-drop", "0.8"},
                                                        {"timestamps", "--exposure", "40"},
                                                        {"acquisition-delay", "--leds", "1"}};
  for (const TCase& Case : Cases) {
    const std::string Input = Write("bad.csv", Case.Text);
    for (std::vector<std::string> Arguments : Checks) {
      Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
      Arguments.push_back(Input);
      const TCliRun Run = RunCli(Arguments);
      EXPECT_EQ(Run.Exit, kExitFailed) << Arguments[0] << ": " << Case.Reason;
      EXPECT_NE(Run.Err.find(Case.Reason), std::string::npos) << Run.Err;
      // Only bad.csv remains: no results or side file was written.
      EXPECT_EQ(FileCount(), 1u) << Arguments[0] << ": " << Case.Reason;
    }
  }

  // A row one field short, its first LED's value missing: the error a Tangra field that is no
  // number gives.
  std::string Short = LedFile();
  // Row of frame 500.00: its fields are cut, the third (ledC's signal column) emptied and the last
  // dropped, then joined again with commas.
  const std::size_t Row = Short.find("\n500.00,") + 1;
  const std::size_t End = Short.find('\n', Row);
  std::vector<std::string_view> Fields = CutFields(std::string_view(Short).substr(Row, End - Row));
  Fields[2] = "";
  Fields.pop_back();
  std::string Cut;
  for (const std::string_view Field : Fields) Cut.append(Cut.empty() ? "" : ",").append(Field);
  Short.replace(Row, End - Row, Cut);
  const std::string Input = Write("bad.csv", Short);
  TCliRun Run = RunCli({"acquisition-delay", "--leds", "3", Input});
  EXPECT_EQ(Run.Exit, kExitFailed);
  EXPECT_NE(Run.Err.find("Line 533 of the PyMovie file: column \"signal-ledC\" (\"\") is not a "
                         "number."),
            std::string::npos)
      << Run.Err;

  // Names ask a Tangra export in vain.
  Write("bad.csv", test::LedRecording({{{9}}}));
  // Input still names bad.csv, now rewritten as a Tangra export, so asking for apertures by name
  // is refused.
  Run = RunCli({"acquisition-delay", "--leds", "1", "--objects", "led", Input});
  EXPECT_EQ(Run.Exit, kExitFailed);
  EXPECT_NE(Run.Err.find("This file is a Tangra export"), std::string::npos) << Run.Err;
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(PyMovieCli, NeedsTheImageLinesOfThreeLedsOnly) {
  const std::string Three = Write("three.csv", LedFile(false));
  // Without image lines three LEDs are refused, naming the first column's aperture.
  TCliRun Run = RunCli({"acquisition-delay", "--leds", "3", Three});
  EXPECT_EQ(Run.Exit, kExitFailed);
  EXPECT_NE(Run.Err.find("LED 1 (aperture \"ledC\") has no image line"), std::string::npos)
      << Run.Err;
  EXPECT_EQ(FileCount(), 1u);

  const std::string One = Write("one.csv", LedFile(false, 1));
  Run = RunCli({"acquisition-delay", "--leds", "1", One});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  // One LED needs no image line: its field reads - and the delay 21.0 is ledC's.
  EXPECT_NE(ReadWholeFile(Path("one_AQD0.9.9.0_Results.csv")).find(",-,21.0,"), std::string::npos);
}

TEST_F(PyMovieCli, InfoTellsTheFormatAndTheApertures) {
  // Adds a camera line and cuts aperture 3's options down to a white colour and its output order.
  std::string Text = Replaced(ThreeApertures(), "# date at frame 0: 2024-03-05\n",
                              "# date at frame 0: 2024-03-05\n#CAMERA: QHY174M\n");
  Text = Replaced(Text,
                  "# ____ color: red\n# ____ joggable: False\n# ____ auto textOut: False\n"
                  "# ____ thumbnail source: False\n# ____ csv output order: 2",
                  "# ____ color: white\n# ____ csv output order: 2");
  const TCliRun Run = RunCli({"info", Write("run42.csv", Text)});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  // The white aperture is flagged after its name, and the camera comes from the added line.
  EXPECT_EQ(Run.Out,
            "recognised: yes\nformat: PyMovie\nfirst line: # PyMovie Version 4.2.5\n"
            "column line: 43\napertures: 3\naperture 1: target\naperture 2: led1\n"
            "aperture 3: led2 (white)\ndata rows: 10\nfield mode: no\ncamera: QHY174M\n");
}

TEST_F(PyMovieCli, NamesAWhiteTargetAndTakesItsBackgroundOff) {
  // Turning the target's colour to white changes the signal the check averages.
  const std::string Text = Replaced(ThreeApertures(), "# ____ color: green", "# ____ color: white");
  const TCliRun Run =
      RunCli({"occulted-signal", "--mag-drop", "0.8", "--json", Write("white.csv", Text)});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  // The mean of appsum - |nmaskpx| × avgbkg, not of PyMovie's raw signal column.
  EXPECT_NE(Run.Out.find("\"mean\":126.03"), std::string::npos) << Run.Out;
  const TCliRun Report = RunCli({"occulted-signal", "--mag-drop", "0.8", Path("white.csv")});
  // The report opens with the target's name and its white rule, before RESULTS.
  EXPECT_TRUE(Report.Out.starts_with(
      "Target aperture    : target (white: its sum less |nmaskpx| \xC3\x97 avgbkg)\nRESULTS\n"))
      << Report.Out;
}

}  // namespace
}  // namespace nocturo
