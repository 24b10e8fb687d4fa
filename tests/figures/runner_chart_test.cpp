// nocturo-cli as users start it: a run without --chart loads no Qt library, and --chart hands the
// run's figure to nocturo-chart, which draws it into the file named.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/acquisition_delay/led_recordings.h"
#include "tests/occulted_signal/cos_test_files.h"
#include "tests/support/test_support.h"
#include "tests/timestamps/timestamps_fixture.h"

namespace nocturo {
namespace {

using test::ReadWholeFile;

struct TProgramRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Runs nocturo-cli in Folder with Arguments (no quotes or blanks in them) and Environment set.
TProgramRun RunRunner(const std::filesystem::path& Folder, const std::string& Arguments,
                      const std::string& Environment = "") {
  const std::string Out = (Folder / "stdout.txt").string();
  const std::string Err = (Folder / "stderr.txt").string();
  const std::string Command = "cd '" + Folder.string() + "' && " + Environment + " '" +
                              NOCTURO_CLI_PATH + "' " + Arguments + " >'" + Out + "' 2>'" + Err +
                              "'";
  const int Status = std::system(Command.c_str());
  TProgramRun Run;
  Run.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.Out = ReadWholeFile(Out);
  Run.Err = ReadWholeFile(Err);
  return Run;
}

TEST(RunnerWithoutChart, LoadsNoQtLibrary) {
  const test::TTempFolder Folder;
  Folder.Write("rec.csv", std::string(test::kCtsHeader) +
                              "1,[20:00:00.000]\n2,[20:00:00.040]\n3,[20:00:00.080]\n");
  // The dynamic loader names every library it maps, those opened later by dlopen too.
  const TProgramRun Run =
      RunRunner(Folder.Path(), "timestamps --exposure 40 rec.csv", "LD_DEBUG=libs");
  EXPECT_EQ(Run.Exit, 0) << Run.Err;
  ASSERT_NE(Run.Err.find("libc.so"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(Run.Err.find("libQt"), std::string::npos);
}

#ifdef NOCTURO_CHART_AVAILABLE

std::string LedRecording() {
  test::TLedRecordingSpec Spec;
  Spec.Leds = {{10}, {14}, {18}};
  return test::LedRecording(Spec);
}

// What a file of each format starts with.
bool LooksLike(const std::string& Content, const std::string& Extension) {
  if (Extension == "png") return Content.starts_with("\x89PNG\r\n\x1a\n");
  if (Extension == "pdf") return Content.starts_with("%PDF");
  return Content.find("<svg") != std::string::npos;
}

struct TCheckRun {
  const char* Check;
  const char* Options;
  std::string Input;
  const char* ResultsPrefix;  // the start of the results file's name
  const char* Title;          // of the check, as the chart names it
  const char* TitleEnd = "";  // what the title adds after the file's name
};

// The file in Folder whose name starts with Prefix, or an empty path.
std::filesystem::path FileStartingWith(const std::filesystem::path& Folder,
                                       const std::string& Prefix) {
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    if (Entry.path().filename().string().starts_with(Prefix)) return Entry.path();
  return {};
}

// A steady star with a ripple for noise, for the detectability run.
std::string RippledStar() {
  std::vector<int> Differences;
  for (int Frame = 0; Frame < 120; ++Frame)
    Differences.push_back(5000 + static_cast<int>(150 * std::sin(Frame * 2.1)));
  return test::CosFileOfDifferences(Differences);
}

constexpr std::size_t kRuns = 4;

const TCheckRun& CheckRun(std::size_t Index) {
  static const TCheckRun Runs[kRuns] = {
      {"occulted-signal", "--mag-drop 1", test::CosFileOfDifferences({950, 1000, 1050, 990}),
       "_CheckOccultSignal_Results.csv", "Check Occulted Signal"},
      {"timestamps", "--exposure 40",
       std::string(test::kCtsHeader) +
           "1,[20:00:00.000]\n2,[20:00:00.040]\n3,[20:00:00.127]\n4,[20:00:00.167]\n",
       "rec_CTS", "Check Timestamps"},
      {"acquisition-delay", "--leds 3", LedRecording(), "rec_AQD", "Acquisition Delay"},
      {"detectability", "--mag-drop 0.3 --duration 0.2 --trials 2000 --frame-time 40",
       RippledStar(), "rec_DET", "Detectability", " – event of 0.2 s, drop of 0.3 mag"},
  };
  return Runs[Index];
}

TEST(RunnerChart, DrawsEveryCheckInEveryFormat) {
  for (std::size_t Index = 0; Index < kRuns; ++Index) {
    const TCheckRun& Check = CheckRun(Index);
    for (const std::string Extension : {"png", "pdf", "svg"}) {
      SCOPED_TRACE(std::string(Check.Check) + " " + Extension);
      const test::TTempFolder Folder;
      Folder.Write("rec.csv", Check.Input);
      const std::string Chart = (Folder.Path() / ("chart." + Extension)).string();
      const TProgramRun Run =
          RunRunner(Folder.Path(), std::string(Check.Check) + " " + Check.Options + " --chart " +
                                       Chart + " --chart-size 800x450 rec.csv");
      EXPECT_EQ(Run.Exit, 0) << Run.Err;
      EXPECT_TRUE(LooksLike(ReadWholeFile(Chart), Extension));
      // Titled with the check and the file, as the window titles it; a detectability chart with
      // the duration and the magnitude drop too.
      if (Extension == "svg") {
        EXPECT_NE(
            ReadWholeFile(Chart).find(std::string(Check.Title) + " – rec.csv" + Check.TitleEnd),
            std::string::npos);
      }
    }
  }
}

TEST(RunnerChart, AChartThatCannotBeWrittenLeavesTheRunAsItWas) {
  for (std::size_t Index = 0; Index < kRuns; ++Index) {
    const TCheckRun& Check = CheckRun(Index);
    SCOPED_TRACE(Check.Check);
    const test::TTempFolder Folder;
    Folder.Write("rec.csv", Check.Input);
    const std::string Arguments = std::string(Check.Check) + " " + Check.Options;
    const TProgramRun Plain = RunRunner(Folder.Path(), Arguments + " rec.csv");
    ASSERT_EQ(Plain.Exit, 0) << Plain.Err;
    const std::filesystem::path Results = FileStartingWith(Folder.Path(), Check.ResultsPrefix);
    const std::string Written = ReadWholeFile(Results);
    ASSERT_FALSE(Written.empty()) << Results;
    std::filesystem::remove(Results);

    const TProgramRun Charted =
        RunRunner(Folder.Path(), Arguments + " --chart no-such-folder/chart.png rec.csv");
    EXPECT_EQ(Charted.Exit, 3);
    EXPECT_NE(Charted.Err.find("no-such-folder/chart.png"), std::string::npos) << Charted.Err;
    EXPECT_EQ(Charted.Out, Plain.Out);
    EXPECT_EQ(ReadWholeFile(Results), Written);
    EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "no-such-folder"));
  }
}

#endif

}  // namespace
}  // namespace nocturo
