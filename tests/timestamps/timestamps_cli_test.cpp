// nocturo-cli timestamps, end to end on files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>

#include "checks/timestamps/timestamps.h"
#include "common/number_forms.h"

#include "tests/support/cli_run.h"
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
using test::RunCli;
using test::TCliRun;
using test::TTempFolder;

// Frames at 0, 40, 100 and 140 ms give intervals 40, 60 and 40. The mean is 46.7 and the sample
// deviation is sqrt(266.7/2) = 11.5, so 3σ = 34.6. Only the 60 ms interval strays from the 40 ms
// exposure, so one jitter in three is 33%.
constexpr std::string_view kRows =
    "1,[20:00:00.000],1,1\n2,[20:00:00.040],1,1\n3,[20:00:00.100],1,1\n4,[20:00:00.140],1,1\n";
// The input stem followed by the jitter and the counts of the report. It must agree with what the
// run computes from kRows.
constexpr std::string_view kResultsName = "run7_CTS0.9.9.0_Jitter=34.6_nJitt=1_nDrop=0.csv";

TEST(TimestampsCli, PrintsTheReportAndWritesTheResults) {
  TTempFolder Folder;
  const std::string Input = Folder.Write("run7.csv", std::string(kCtsHeader) + std::string(kRows));
  const std::string Results = (Folder.Path() / kResultsName).string();

  // The exposure is passed as a separate argument here, and as "--exposure=40" further down.
  const TCliRun Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_EQ(Run.Err, "");
  // The report is on standard output with LF line ends. "Stats frames number" counts intervals,
  // one fewer than the frames.
  EXPECT_EQ(Run.Out, LfLines({"RESULTS",
                              "Statistics of differences between timestamps.",
                              std::string(63, '='),
                              "",
                              "Total frames number: 4",
                              "",
                              "Stats frames number: 3",
                              "",
                              "Mean               : 46.7",
                              "Stand. Deviation   : 11.5",
                              "Max                : 60.0",
                              "Min                : 40.0",
                              "",
                              "Jitter (3σ)        : 34.6",
                              "",
                              "Jitter number      : 1 (33%)",
                              "Dropped number     : 0",
                              "",
                              "Results saved in file:",
                              Results,
                              std::string(63, '-'),
                              "END.\n"}));
  // The saved file uses CR LF. Times become seconds of the day: 20:00:00 is 72000 s. The first
  // frame has no interval. Deviation is exposure minus interval, so frame 3 gets 40 - 60 = -20.0.
  EXPECT_EQ(ReadWholeFile(Results),
            CtsResultsHead("40") +
                CrLfLines({",,Statistics ΔTime", ",,Stats frames number,3", ",,Mean,46.7",
                           ",,Std Deviation,11.5", ",,Max,60.0", ",,Min,40.0", ",,Jitter (3σ),34.6",
                           ",,Jitter number,1 (33%)", ",,Dropped number,0", "",
                           "FrameNo, Time (UT), Time (s), ΔTime (ms), Deviation (ms),Anomalie",
                           "1,[20:00:00.000],72000.0000", "2,[20:00:00.040],72000.0400,40.0,0.0,",
                           "3,[20:00:00.100],72000.1000,60.0,-20.0,Jitter",
                           "4,[20:00:00.140],72000.1400,40.0,0.0,"}));
}

// Intervals of 142 to 143 ms give a median of 143 ms, which is over three times the 40 ms typed.
TEST(TimestampsCli, WarnsOfAnExposureFarFromTheIntervalsBesideAnUnchangedReport) {
  // 142.8 ms frames checked with 40 ms typed: every interval "Dropped", and a warning says why.
  const std::string Rows =
      "1,[20:00:00.000],1,1\n2,[20:00:00.143],1,1\n3,[20:00:00.286],1,1\n"
      "4,[20:00:00.428],1,1\n5,[20:00:00.571],1,1\n6,[20:00:00.714],1,1\n";
  TTempFolder Folder;
  const std::string Input = Folder.Write("slow.csv", std::string(kCtsHeader) + Rows);
  const std::string Warning =
      "The frame intervals are about 143.0 ms, far from the 40 ms exposure typed: check the "
      "exposure.";
  const TCliRun Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk);
  // The warning goes to standard error as a "Warning" caption line and the text, and the exit code
  // stays OK.
  EXPECT_EQ(Run.Err, "Warning\n" + Warning + "\n");
  EXPECT_EQ(Run.Out.find("Warning"), std::string::npos);
  // With --json the same warning appears in the messages array as a caption and text pair.
  const TCliRun Json = RunCli({"timestamps", "--exposure", "40", "--json", Input});
  EXPECT_NE(Json.Out.find(R"("messages":[{"caption":"Warning","text":")" + Warning + "\"}]"),
            std::string::npos)
      << Json.Out;
  // An exposure near the intervals: nothing said.
  EXPECT_EQ(RunCli({"timestamps", "--exposure", "150", Input}).Err, "");
}

// A warning is given only when the median interval differs from the exposure by more than half the
// exposure. With 40 ms, 60 is exactly 20 away and passes, while 60.1 and 19.9 warn. {142.8, 142.8,
// 142.9, 40} sorts to a median of 142.8. An empty or all-NaN list says nothing. A zero exposure
// warns for any interval.
TEST(TimestampsExposureWarning, NamesTheMedianIntervalOnlyWhenFarFromTheExposure) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double Exposure;
    TArrayOfDouble Deltas;
    // nullptr means an empty string is expected.
    const char* About;  // the median named, or none
  } Cases[] = {
      {40, {40, 40, 40, 80}, nullptr},
      {40, {142.8, 142.8, 142.9, 40}, "142.8"},
      {40, {60.1}, "60.1"},
      {40, {60}, nullptr},  // exactly half the exposure away
      {40, {19.9, 19.9}, "19.9"},
      {40, {10, 20, 30, 40}, nullptr},  // median 25: the mean of the two middle intervals
      {40, {}, nullptr},
      {40, {kNan, kNan}, nullptr},
      {0, {40}, "40.0"},
  };
  for (const auto& Case : Cases) {
    const std::string Said = ExposureWarning(Case.Exposure, Case.Deltas);
    if (!Case.About) {
      EXPECT_EQ(Said, "") << ::testing::PrintToString(Case.Deltas);
    } else {
      // The median is shown with one decimal and the exposure with none, so 0 prints as "0".
      EXPECT_EQ(Said, "The frame intervals are about " + std::string(Case.About) +
                          " ms, far from the " + FixedNumber(Case.Exposure, 0) +
                          " ms exposure typed: check the exposure.");
    }
  }
}

TEST(TimestampsCli, ExitsThreeWhenTheResultsCannotBeWritten) {
  TTempFolder Folder;
  const std::string Input = Folder.Write("run7.csv", std::string(kCtsHeader) + std::string(kRows));
  const std::string Results = (Folder.Path() / kResultsName).string();
  // A folder at the results path makes creating the file fail.
  std::filesystem::create_directory(Results);  // in the way of the results file

  const TCliRun Run = RunCli({"timestamps", "--exposure=40", Input});
  // Not being able to save gives its own exit code, while the report is still printed.
  EXPECT_EQ(Run.Exit, kExitNotSaved);
  EXPECT_TRUE(Run.Out.ends_with(
      LfLines({"", "Results NOT saved, file error:", Results, std::string(63, '-'), "END.\n"})))
      << Run.Out;
  EXPECT_NE(Run.Err.find(LfLines({"File error", "Unable to create file:", Results})),
            std::string::npos)
      << Run.Err;
  // Nothing else was written, and the blocking folder still stands under the results name.
  EXPECT_EQ(FileNamesIn(Folder.Path()),
            (std::vector<std::string>{"run7.csv", std::string(kResultsName)}));
}

// A real export is copied into the temporary folder, so its results file is written there rather
// than beside the test data.
TEST(TimestampsCli, RunsARealTangraExport) {
  TTempFolder Folder;
  const std::string Input = (Folder.Path() / "real.csv").string();
  std::filesystem::copy_file(
      test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"), Input);

  const TCliRun Run = RunCli({"timestamps", "--exposure", "60", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_EQ(Run.Err, "");
  EXPECT_NE(Run.Out.find("Jitter number      : 10 (1%)\n"), std::string::npos) << Run.Out;
  EXPECT_EQ(
      FileNamesIn(Folder.Path()),
      (std::vector<std::string>{"real.csv", "real_CTS0.9.9.0_Jitter=2.3_nJitt=10_nDrop=0.csv"}));
}

}  // namespace
}  // namespace nocturo
