// What the runner writes besides the checks' own files: the summary table, the chart and standard
// output. None may destroy a file the user has, and none may fail silently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/run_summary.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadWholeFile;
using test::RunCli;
using test::TCliRun;

const std::string kRecording = std::string(test::kOneObjectHeader) +
                               "7,[08:48:48.666],87877,44718\n8,[08:48:48.706],87870,44710\n"
                               "9,[08:48:48.746],87890,44712\n10,[08:48:48.826],87850,44709\n";

class RunnerOutputs : public ::testing::Test {
 protected:
  // Every file of the folder with its content, links and other kinds by their kind.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder.Path())) {
      const std::string Name = fs::relative(Entry.path(), Folder.Path()).string();
      if (Entry.is_symlink())
        Files[Name] = "link to " + fs::read_symlink(Entry.path()).string();
      else if (Entry.is_regular_file())
        Files[Name] = ReadWholeFile(Entry.path());
      else
        Files[Name] = "(not a file)";
    }
    return Files;
  }

  test::TTempFolder Folder;
  test::TWorkingDirectory Here{Folder.Path()};
  std::string Input = Folder.Write("run.csv", kRecording);
};

// A summary or chart path that leads to an input or to a file the runs write, however it is
// spelt, is refused before anything runs.
TEST_F(RunnerOutputs, SummaryOrChartOverAnInputOrARunsFileIsAUsageError) {
  fs::create_directory("sub");
  fs::create_hard_link("run.csv", "hard.csv");
  Folder.Write("_CheckOccultSignal_Results.csv", "Filename,...\r\nearlier,row\r\n");
  const std::vector<std::string> Cos = {"occulted-signal", "--mag-drop", "1"};
  const std::vector<std::string> Cts = {"timestamps", "--exposure", "40"};
  const std::vector<std::string> Aqd = {"acquisition-delay", "--leds", "1"};
  const struct {
    std::vector<std::string> Check;
    std::string Option, Path;
  } Cases[] = {
      {Cts, "--summary", "run.csv"},
      {Cts, "--summary", "./sub/../run.csv"},
      {Cts, "--summary", (Folder.Path() / "run.csv").string()},
      {Cts, "--summary", "hard.csv"},
      {Cts, "--chart", "hard.csv"},  // refused before its extension is looked at
      {Cos, "--summary", "_CheckOccultSignal_Results.csv"},
      {Cos, "--summary", "Contenu_tSmB.txt"},
      {Cos, "--chart", "sub/../Contenu_tSmB.txt"},
      {Aqd, "--summary", "run_AQD0.9.9.0_Results.csv"},  // not there yet
  };
  const auto Before = Snapshot();
  for (const auto& Case : Cases) {
    std::vector<std::string> Arguments = Case.Check;
    Arguments.insert(Arguments.end(), {Case.Option, Case.Path, "hard.csv", "run.csv"});
    if (Case.Option == "--chart") Arguments.pop_back();
    const TCliRun Run = RunCli(Arguments);
    EXPECT_EQ(Run.Exit, kExitUsage) << Case.Path;
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find(Case.Option + " \"" + Case.Path + "\" names a file the run reads"),
              std::string::npos)
        << Run.Err;
    EXPECT_EQ(Snapshot(), Before) << Case.Path;
  }
  // The summary and the chart may not be one file either.
  const TCliRun Run = RunCli({"timestamps", "--exposure", "40", "--summary", "out.svg", "--chart",
                              "./out.svg", "run.csv"});
  EXPECT_EQ(Run.Exit, kExitUsage);
  EXPECT_EQ(Snapshot(), Before);
}

// The timestamp results name carries the run's figures: a summary or chart that turns out to be
// that file is refused once it is known, and the results file stays the run's.
TEST_F(RunnerOutputs, SummaryOrChartOverTheResultsFileKnownAfterTheRunIsRefusedThen) {
  const TCliRun First = RunCli({"timestamps", "--exposure", "40", "--json", "run.csv"});
  const std::string Results = json::parse(First.Out)["results_file"];
  const std::string Written = ReadWholeFile(Results);
  const std::string Name = fs::path(Results).filename().string();

  TCliRun Run = RunCli({"timestamps", "--exposure", "40", "--summary", Name, "run.csv"});
  EXPECT_EQ(Run.Exit, kExitUsage);
  EXPECT_EQ(Run.Out, RunCli({"timestamps", "--exposure", "40", "run.csv"}).Out);
  EXPECT_NE(Run.Err.find("--summary \"" + Name + "\" names a file"), std::string::npos) << Run.Err;
  EXPECT_EQ(ReadWholeFile(Results), Written);

  Run = RunCli({"timestamps", "--exposure", "40", "--json", "--chart", Name, "run.csv"});
  EXPECT_EQ(Run.Exit, kExitUsage);
  EXPECT_EQ(ReadWholeFile(Results), Written);
  const json Line = json::parse(Run.Out);
  EXPECT_EQ(Line["exit_status"], kExitUsage);
  ASSERT_EQ(Line["messages"].size(), 1U) << Line;
  EXPECT_EQ(Line["messages"][0]["caption"], "Export Chart");
}

// The summary follows a link to its file and writes through a device; the link stays a link.
TEST_F(RunnerOutputs, SummaryFollowsALinkAndWritesThroughADevice) {
  fs::create_directory("tables");
  fs::create_symlink("tables/night.csv", "link.csv");
  TCliRun Run = RunCli({"timestamps", "--exposure", "40", "--summary", "link.csv", "run.csv"});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  EXPECT_TRUE(fs::is_symlink("link.csv"));
  EXPECT_TRUE(ReadWholeFile("tables/night.csv").starts_with("file,exit_status,results_file,"));

  Run = RunCli({"timestamps", "--exposure", "40", "--summary", "/dev/null", "run.csv"});
  EXPECT_EQ(Run.Exit, kExitOk) << Run.Err;
  struct stat Info {};
  ASSERT_EQ(::stat("/dev/null", &Info), 0);
  EXPECT_TRUE(S_ISCHR(Info.st_mode));
}

// The real program with its standard output on a full device.
TEST_F(RunnerOutputs, OutputThatCannotBeWrittenEndsWithStatus3) {
  int ErrPipe[2];
  ASSERT_EQ(::pipe(ErrPipe), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const int Full = ::open("/dev/full", O_WRONLY);
    if (Full < 0 || ::dup2(Full, STDOUT_FILENO) < 0 || ::dup2(ErrPipe[1], STDERR_FILENO) < 0)
      ::_exit(120);
    ::execl(NOCTURO_CLI_PATH, NOCTURO_CLI_PATH, "timestamps", "--exposure", "40", "--json",
            "run.csv", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(ErrPipe[1]);
  std::string Err;
  char Buffer[4096];
  for (ssize_t Got; (Got = ::read(ErrPipe[0], Buffer, sizeof Buffer)) > 0;)
    Err.append(Buffer, static_cast<std::size_t>(Got));
  ::close(ErrPipe[0]);
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), kExitNotSaved);
  EXPECT_EQ(Err, "Cannot write the output: Disk Full\n");
}

// Not-a-number and the infinities are told apart in JSON and in the summary table, and a file
// name that is not UTF-8 can be recovered from its record.
TEST_F(RunnerOutputs, JsonKeepsInfinityAndNamesThatAreNotUtf8) {
  const std::string Odd = "r\xFF\xFE.csv";
  Folder.Write(Odd, std::string(test::kOneObjectHeader) +
                        "7,[08:48:48.666],inf,1\n8,[08:48:48.706],inf,1\n");
  const TCliRun Run = RunCli(
      {"occulted-signal", "--mag-drop", "1", "--json", "--summary", "table.csv", Odd, "run.csv"});
  std::istringstream Lines(Run.Out);
  std::string Line;
  ASSERT_TRUE(std::getline(Lines, Line));
  const json Infinite = json::parse(Line);
  EXPECT_EQ(Infinite["summary"]["mean"], "Infinity") << Line;
  EXPECT_TRUE(Infinite["summary"]["std_dev"].is_null()) << "inf - inf is not a number";
  EXPECT_EQ(Infinite["file_base64"], Base64((Folder.Path() / Odd).string()));
  ASSERT_TRUE(std::getline(Lines, Line));
  EXPECT_FALSE(json::parse(Line).contains("file_base64")) << "only for names that are not UTF-8";
  EXPECT_NE(ReadWholeFile("table.csv").find(",Infinity,"), std::string::npos);

  test::TTempFolder Elsewhere;
  std::ofstream(Elsewhere.Path() / "lines.jsonl") << Run.Out;
  const std::string Command = std::string(NOCTURO_PYTHON) + " " + NOCTURO_JSON_VALIDATOR + " " +
                              NOCTURO_JSON_SCHEMA + " " +
                              (Elsewhere.Path() / "lines.jsonl").string();
  EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
}

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("foob"), "Zm9vYg==");
  EXPECT_EQ(Base64(std::string("\xFF\xFE\x00", 3)), "//4A");
}

}  // namespace
}  // namespace nocturo
