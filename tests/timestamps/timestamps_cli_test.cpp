// nocturo-cli timestamps, end to end on files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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

constexpr std::string_view kRows =
    "1,[20:00:00.000],1,1\n2,[20:00:00.040],1,1\n3,[20:00:00.100],1,1\n4,[20:00:00.140],1,1\n";
constexpr std::string_view kResultsName = "run7_CTS0.9.9.0_Jitter=34.6_nJitt=1_nDrop=0.csv";

TEST(TimestampsCli, PrintsTheReportAndWritesTheResults) {
  TTempFolder Folder;
  const std::string Input = Folder.Write("run7.csv", std::string(kCtsHeader) + std::string(kRows));
  const std::string Results = (Folder.Path() / kResultsName).string();

  const TCliRun Run = RunCli({"timestamps", "--exposure", "40", Input});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_EQ(Run.Err, "");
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

TEST(TimestampsCli, ExitsThreeWhenTheResultsCannotBeWritten) {
  TTempFolder Folder;
  const std::string Input = Folder.Write("run7.csv", std::string(kCtsHeader) + std::string(kRows));
  const std::string Results = (Folder.Path() / kResultsName).string();
  std::filesystem::create_directory(Results);  // in the way of the results file

  const TCliRun Run = RunCli({"timestamps", "--exposure=40", Input});
  EXPECT_EQ(Run.Exit, kExitNotSaved);
  EXPECT_TRUE(Run.Out.ends_with(
      LfLines({"", "Results NOT saved, file error:", Results, std::string(63, '-'), "END.\n"})))
      << Run.Out;
  EXPECT_NE(Run.Err.find(LfLines({"File error", "Unable to create file:", Results})),
            std::string::npos)
      << Run.Err;
  EXPECT_EQ(FileNamesIn(Folder.Path()),
            (std::vector<std::string>{"run7.csv", std::string(kResultsName)}));
}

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
