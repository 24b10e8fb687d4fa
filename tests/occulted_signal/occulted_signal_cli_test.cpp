// The occulted-signal check through nocturo-cli, on real files, as a user runs it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "common/file_errors.h"
#include "tests/occulted_signal/cos_test_files.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::RunCli;
using test::TCliRun;

using test::ReadWholeFile;

class OccultedSignalCli : public ::testing::Test {
 protected:
  std::string ResultsPath() const {
    return (Folder.Path() / "_CheckOccultSignal_Results.csv").string();
  }

  test::TTempFolder Folder;
  // Relative output paths land in Folder. Declared after Folder, this member is destroyed first,
  // so the previous directory is restored before the folder is removed.
  test::TWorkingDirectory WorkingDirectory{Folder.Path()};
};

TEST_F(OccultedSignalCli, PrintsTheReportAndWritesBothFiles) {
  // The differences 950, 1000 and 1050 give a mean of 1000 and a σ of 50, the figures of the
  // worked report.
  const std::string Input = Folder.Write("run1.csv", test::CosFileOfDifferences({950, 1000, 1050}));
  const TCliRun Run =
      RunCli({"occulted-signal", "--mag-drop", "1", "--thousands-separator", " ", Input});
  EXPECT_EQ(Run.Exit, kExitOk);
  EXPECT_EQ(Run.Out, test::WorkedExampleReport(ResultsPath()) + "\n");
  EXPECT_EQ(Run.Err, "");
  // The blank thousands separator shows as "1 000.0", and each row ends in \r\n.
  EXPECT_EQ(ReadWholeFile(ResultsPath()),
            std::string(test::kCosResultsHeader) +
                "run1.csv,1,3,1 000.0,50.0,900.0,850.0,398.1,12.0,Meaningful\r\n");
  // The side file holds one index and difference per row, then a blank line, the count and the
  // mean.
  EXPECT_EQ(ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt"),
            "0,950\r\n1,1000\r\n2,1050\r\n\r\n3\r\n1 000.000\r\n");
}

TEST_F(OccultedSignalCli, AnomalyRunSucceedsWithoutAResultsFile) {
  const std::string Input = Folder.Write(
      "bad.csv", std::string(test::kOneObjectHeader) + test::CosRow(7, "1950", "1000") + "8\n");
  const TCliRun Run = RunCli({"occulted-signal", "--mag-drop=0.5", Input});
  EXPECT_EQ(Run.Exit, kExitOk);
  EXPECT_TRUE(Run.Out.starts_with("RESULTS:\n")) << Run.Out;
  EXPECT_NE(Run.Out.find("\nAnomalie(s) number: 1\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(ResultsPath()));
}

TEST_F(OccultedSignalCli, FailedWriteExitsThreeAfterTheReport) {
  // A directory at the results path makes the append fail with EISDIR. The full report is still
  // printed, and the exit code is kExitNotSaved.
  std::filesystem::create_directory(ResultsPath());
  const std::string Input = Folder.Write("run1.csv", test::CosFileOfDifferences({950, 1000, 1050}));
  const TCliRun Run =
      RunCli({"occulted-signal", "--mag-drop", "1", "--thousands-separator", " ", Input});
  EXPECT_EQ(Run.Exit, kExitNotSaved);
  EXPECT_NE(Run.Out.find("\nResults NOT saved, file error: \n" + ResultsPath() + "\n"),
            std::string::npos)
      << Run.Out;
  EXPECT_TRUE(Run.Out.ends_with("\nEND.\n"));
  EXPECT_EQ(Run.Err, "Append\nFile handling error occurred. Details: " + FileErrorText(EISDIR) +
                         "\n" + ResultsPath() + "\n");
}

TEST_F(OccultedSignalCli, RealTangraExportPassesThrough) {
  const std::string Name = "20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv";
  // The file is copied into the temporary folder, so its results file is written there.
  const std::string Input = Folder.Write(Name, ReadWholeFile(test::TestDataPath(Name)));
  const TCliRun Run = RunCli({"occulted-signal", "--mag-drop", "0.8", Input});
  EXPECT_EQ(Run.Exit, kExitOk);
  EXPECT_EQ(Run.Err, "");
  EXPECT_TRUE(Run.Out.starts_with("RESULTS\n")) << Run.Out;
  EXPECT_NE(Run.Out.find("\nTotal Frames number: 1377\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(ResultsPath()));
}

}  // namespace
}  // namespace nocturo
