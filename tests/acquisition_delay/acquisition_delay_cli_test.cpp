// The acquisition-delay check through nocturo-cli, as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/header_scan.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;
using test::RunCli;
using test::TCliRun;

// Each test gets its own temporary folder. Write turns LED specs into a recording there and
// returns its path.
class AcquisitionDelayCli : public ::testing::Test {
 protected:
  std::string Write(const std::string& Name, std::vector<test::TLed> Leds) const {
    test::TLedRecordingSpec Spec;
    Spec.Leds = std::move(Leds);
    return Folder.Write(Name, test::LedRecording(Spec));
  }
  // What a run from the window leaves: its report and its results file.
  std::pair<std::string, std::string> WindowRun(const std::string& Input, std::uint16_t Leds) {
    // Replays the window's order: confirm settings, check the header, then set the LED count. The
    // module's report and the file the run writes are the reference the CLI output must match.
    TNocturoState State;
    ApplyConfirmSettings(State);
    State.CsvFileName = Input;
    State.HeaderOk = CheckTangraHeader(State);
    State.NbLED = Leds;
    test::TFakePlatform Platform;
    TAqdModule Module;
    EXPECT_EQ(ComputeAcquisitionDelay(State, Platform, Module), TCheckOutcome::Completed);
    return {Module.AqdReport, ReadWholeFile(State.ResultsFileName)};
  }
  std::string ResultsPath(const std::string& Base) const {
    // The results file sits beside the input, named from the input's base with the check tag and
    // version appended.
    return (Folder.Path() / (Base + "_AQD0.9.9.0_Results.csv")).string();
  }

  test::TTempFolder Folder;
};

TEST_F(AcquisitionDelayCli, PrintsTheReportAndWritesTheFileAsTheWindowDoes) {
  // The "failed" case gives its middle LED a false flag, which makes that LED's line an error. The
  // run still exits with kExitOk.
  for (const auto& [Leds, Name] :
       {std::pair{std::vector<test::TLed>{{12}}, "one"},
        std::pair{std::vector<test::TLed>{{9}, {15}, {21}}, "three"},
        std::pair{std::vector<test::TLed>{{9}, {0, false}, {21}}, "failed"}}) {
    const std::string Input = Write(std::string(Name) + ".csv", Leds);
    const auto Count = std::to_string(Leds.size());
    const TCliRun Run = RunCli({"acquisition-delay", "--leds", Count, Input});
    EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    // The CLI's file is read and removed first, so the window run writes afresh to the same path
    // and the two contents can be compared.
    const std::string File = ReadWholeFile(ResultsPath(Name));
    std::filesystem::remove(ResultsPath(Name));
    const auto [Report, WindowFile] = WindowRun(Input, static_cast<std::uint16_t>(Leds.size()));
    // The CLI prints exactly the window's report followed by one newline.
    EXPECT_EQ(Run.Out, Report + "\n");
    EXPECT_EQ(File, WindowFile);
    EXPECT_TRUE(Run.Out.starts_with("Results Acquisition Delay\n"));
    EXPECT_TRUE(Run.Out.ends_with("\n-------------------------\nEND.\n"));
  }
}

TEST_F(AcquisitionDelayCli, RealExportIsRefusedForItsExposure) {
  const std::string Input =
      Folder.Write("real.csv", ReadWholeFile(test::TestDataPath(
                                   "20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv")));
  // Both accepted LED counts are refused the same way, with nothing on standard output.
  for (const char* Leds : {"1", "3"}) {
    const TCliRun Run = RunCli({"acquisition-delay", "--leds", Leds, Input});
    EXPECT_EQ(Run.Exit, kExitFailed);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err,
              "Video problems\nThe actual exposure time is 60.01 ms instead of the 40 ms required "
              "for accurate calculations.\nCheck the CSV file and look for the cause of this "
              "discrepancy.\nEND OF THE APPLICATION.\n");
  }
  // Only the copied input remains in the folder, so a refused run leaves no results file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(AcquisitionDelayCli, UnwritableResultsFileExitsThreeAfterTheReport) {
  const std::string Input = Write("rec.csv", {{12}});
  // A directory at the results path makes the write fail. The "--leds=1" form is exercised here
  // alongside the separate-argument form.
  std::filesystem::create_directories(ResultsPath("rec"));
  const TCliRun Run = RunCli({"acquisition-delay", "--leds=1", Input});
  // The report still reaches standard output, carrying the not-saved notice and the path, while
  // the file error goes to standard error.
  EXPECT_EQ(Run.Exit, kExitNotSaved);
  EXPECT_NE(Run.Out.find("\nResults NOT saved, file error:\n" + ResultsPath("rec") + "\n"),
            std::string::npos);
  EXPECT_TRUE(Run.Err.starts_with("Rewrite\nFile handling error occurred. Details: ")) << Run.Err;
}

TEST_F(AcquisitionDelayCli, BadRowFailsWithItsLineAndWritesNothing) {
  test::TLedRecordingSpec Spec;
  Spec.Leds = {{12}};
  const std::string Input =
      Folder.Write("bad.csv", test::LedRecording(Spec) + "2601,[20:01:44.007],1000,\n");
  const TCliRun Run = RunCli({"acquisition-delay", "--leds", "1", Input});
  EXPECT_EQ(Run.Exit, kExitFailed);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "Line 2618 of the CSV file: field 3 (\"\") is not a number.\n");
  // A row error stops the run before anything is written.
  EXPECT_FALSE(std::filesystem::exists(ResultsPath("bad")));
}

}  // namespace
}  // namespace nocturo
