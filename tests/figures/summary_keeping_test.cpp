// A run keeps its summary only when asked: without it, the same report and files, and no summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_descriptor.h"
#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "common/header_scan.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/occulted_signal/cos_test_files.h"
#include "tests/support/test_support.h"
#include "tests/timestamps/timestamps_fixture.h"

namespace nocturo {
namespace {

namespace fs = std::filesystem;

// Everything a run shows or leaves behind.
struct TRunTrace {
  // Stays NotRun unless RunWith copies in the outcome of RunCheck.
  TCheckOutcome Outcome = TCheckOutcome::NotRun;
  std::string Report;
  std::string Files;  // every file of the folder, named, in name order
  std::optional<TCheckSummary> Summary;
};

// Runs Check on Text alone in Folder, which is also the working directory.
TRunTrace RunWith(bool KeepSummary, const TCheckDescriptor& Check, std::string_view Parameter,
                  const std::string& Text, const test::TTempFolder& Folder) {
  // Both runs of a case share one folder, so it is emptied first; otherwise the kept run's files
  // would reappear in the second trace and the Files comparison would not test that run.
  for (const auto& Entry : fs::directory_iterator(Folder.Path())) fs::remove_all(Entry.path());
  // Makes Folder the working directory for this run, so files the check writes by relative name
  // are the ones listed below.
  const test::TWorkingDirectory Here(Folder.Path());
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.ThousandSeparator = " ";
  State.CsvFileName = Folder.Write("rec.csv", Text);
  // EXPECT, not ASSERT: a failed header scan is recorded, but the check still runs.
  EXPECT_TRUE(CheckTangraHeader(State));
  test::TFakePlatform Platform;
  TCheckModules Modules;
  SetKeepSummary(Modules, KeepSummary);
  TCheckResult Result = RunCheck(Check, Parameter, State, Platform, Modules);
  // Result is not used again, so its summary is moved into the trace.
  TRunTrace Trace{Result.Outcome, Result.Report, {}, std::move(Result.Summary)};
  std::vector<fs::path> Names;
  for (const auto& Entry : fs::directory_iterator(Folder.Path())) Names.push_back(Entry.path());
  // directory_iterator gives no fixed order, so sorting by path makes two identical folders
  // produce identical Files text.
  std::sort(Names.begin(), Names.end());
  for (const fs::path& Name : Names)
    Trace.Files += Name.filename().string() + "\n" + test::ReadWholeFile(Name) + "\n";
  return Trace;
}

TEST(KeepSummary, LeavingItOutChangesNoTextAndGivesNone) {
  test::TLedRecordingSpec Leds;
  Leds.Leds = {{10}, {14, false}, {18}};
  Leds.Frames = 2600;
  // Timestamps with a dropped frame, whose row only the summary lists.
  std::string Times(test::kCtsHeader);
  // Frame 102 comes 120 ms after 101 at a 40 ms exposure, and row 103 has no readable time; the
  // test expects frame 102 to be the only dropped-frame entry.
  for (const char* Row : {"100,[20:00:00.000]", "101,[20:00:00.040]", "102,[20:00:00.160]",
                          "103,[bad]", "104,[20:00:00.200]"})
    Times.append(Row).append("\n");
  const struct {
    TCheckKind Kind;
    const char* Parameter;
    std::string Text;
  } Cases[] = {
      {TCheckKind::OccultedSignal, "0.8", test::CosFileOfDifferences({950, 1000, 1050})},
      {TCheckKind::Timestamps, "40", Times},
      {TCheckKind::AcquisitionDelay, "3", test::LedRecording(Leds)},
  };
  for (const auto& Case : Cases) {
    const TCheckDescriptor& Check = DescriptorOf(Case.Kind);
    SCOPED_TRACE(std::string(Check.Command));
    const test::TTempFolder Folder;
    // The kept run goes first; RunWith clears the folder before the second run.
    const TRunTrace Kept = RunWith(true, Check, Case.Parameter, Case.Text, Folder);
    const TRunTrace Left = RunWith(false, Check, Case.Parameter, Case.Text, Folder);
    // ASSERT ends the whole test, so an incomplete run is not compared against another.
    ASSERT_EQ(Kept.Outcome, TCheckOutcome::Completed);
    EXPECT_EQ(Left.Outcome, Kept.Outcome);
    EXPECT_EQ(Left.Report, Kept.Report);
    EXPECT_EQ(Left.Files, Kept.Files);
    // Checked with ASSERT because the std::get calls below dereference Kept.Summary.
    ASSERT_TRUE(Kept.Summary.has_value());
    EXPECT_FALSE(Left.Summary.has_value());
    if (Case.Kind == TCheckKind::Timestamps) {
      const auto& Summary = std::get<TCtsSummary>(*Kept.Summary);
      ASSERT_EQ(Summary.DroppedFrames.size(), 1u);
      EXPECT_EQ(Summary.DroppedFrames[0].Frame, "102");
    }
    if (Case.Kind == TCheckKind::AcquisitionDelay) {
      // Three entries, one for each LED in Leds.Leds, the one marked false included.
      EXPECT_EQ(std::get<TAqdSummary>(*Kept.Summary).PerLed.size(), 3u);
    }
  }
}

}  // namespace
}  // namespace nocturo
