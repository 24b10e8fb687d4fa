// The three checks on a Tangra export and on the same recording written as a PyMovie file: the
// same figures, but for what exact times change.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "common/header_scan.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/pymovie/pymovie_from_tangra.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

struct TRun {
  TCheckResult Result;
  std::string ResultsText;
};

// A run as the window makes it: the header scan, then the check with its parameter.
TRun RunOn(const std::string& Path, TCheckKind Kind, std::string_view Parameter) {
  TNocturoState State;
  ApplyConfirmSettings(State);
  State.CsvFileName = Path;
  EXPECT_TRUE(CheckTangraHeader(State)) << Path;
  test::TFakePlatform Platform;
  TCheckModules Modules;
  TRun Run{RunCheck(DescriptorOf(Kind), Parameter, State, Platform, Modules), {}};
  EXPECT_EQ(Run.Result.Outcome, TCheckOutcome::Completed) << Path;
  if (Run.Result.ResultsFile) {
    Run.ResultsText = test::ReadWholeFile(*Run.Result.ResultsFile);
    std::filesystem::remove(*Run.Result.ResultsFile);
  }
  return Run;
}

// The real export and its PyMovie form, side by side in Folder.
std::pair<std::string, std::string> RealRecording(const test::TTempFolder& Folder) {
  const std::string Tangra = test::ReadWholeFile(
      test::TestDataPath("20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"));
  return {Folder.Write("tangra.csv", Tangra),
          Folder.Write("pymovie.csv", test::PyMovieFromTangra(Tangra))};
}

template <typename TSummary>
const TSummary& SummaryOf(const TRun& Run) {
  return std::get<TSummary>(*Run.Result.Summary);
}

TEST(SameRecording, OccultedSignalGivesTheSameReportAndSideFile) {
  const test::TTempFolder Folder;
  const test::TWorkingDirectory Here(Folder.Path());
  const auto [Tangra, PyMovie] = RealRecording(Folder);
  const TRun FromTangra = RunOn(Tangra, TCheckKind::OccultedSignal, "0.8");
  const std::string SideFile = test::ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt");
  const TRun FromPyMovie = RunOn(PyMovie, TCheckKind::OccultedSignal, "0.8");
  EXPECT_EQ(FromPyMovie.Result.Report, FromTangra.Result.Report);
  EXPECT_EQ(test::ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt"), SideFile);
  const auto& A = SummaryOf<TCosSummary>(FromTangra);
  const auto& B = SummaryOf<TCosSummary>(FromPyMovie);
  EXPECT_EQ(B.ValidFrames, 1377u);
  EXPECT_EQ(B.ValidFrames, A.ValidFrames);
  EXPECT_EQ(B.Mean, A.Mean);
  EXPECT_EQ(B.StdDev, A.StdDev);
  EXPECT_EQ(B.Conclusion, A.Conclusion);
}

TEST(SameRecording, TimestampsGiveTheSameCountsAndIntervalsToTheirRounding) {
  const test::TTempFolder Folder;
  const auto [Tangra, PyMovie] = RealRecording(Folder);
  const TRun FromTangra = RunOn(Tangra, TCheckKind::Timestamps, "60");
  const TRun FromPyMovie = RunOn(PyMovie, TCheckKind::Timestamps, "60");
  const auto& A = SummaryOf<TCtsSummary>(FromTangra);
  const auto& B = SummaryOf<TCtsSummary>(FromPyMovie);
  EXPECT_EQ(B.TotalFrames, A.TotalFrames);
  EXPECT_EQ(B.StatsFrames, A.StatsFrames);
  EXPECT_EQ(B.DroppedCount, A.DroppedCount);
  EXPECT_EQ(B.Anomalies, A.Anomalies);
  // Tangra's times carry the day count's rounding (2^-31 of a day, 0.04 ms); PyMovie's are exact.
  for (const auto& [X, Y] : {std::pair{A.MeanMs, B.MeanMs},
                             {A.StdDevMs, B.StdDevMs},
                             {A.MaxMs, B.MaxMs},
                             {A.MinMs, B.MinMs}})
    EXPECT_NEAR(Y, X, 0.05);
  EXPECT_EQ(std::fmod(B.MaxMs, 1.0), 0.0);  // whole milliseconds, as the times are written
  // An interval of 55 or 65 ms is 5 ms off the exposure: jitter only beyond that, so only as
  // Tangra's rounding has it.
  const auto Count = [](const std::string& Text, std::string_view Part) {
    std::size_t Found = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
      ++Found;
    return Found;
  };
  const std::size_t OnTheBorder =
      Count(FromPyMovie.ResultsText, ",5.0,\r\n") + Count(FromPyMovie.ResultsText, ",-5.0,\r\n");
  EXPECT_GT(OnTheBorder, 0u);
  EXPECT_EQ(B.JitterCount + OnTheBorder, A.JitterCount);
  EXPECT_NE(FromPyMovie.ResultsText.find("\r\n7.00,[08:48:48.6660],31728.6660\r\n"
                                         "8.00,[08:48:48.7260],31728.7260,60.0,0.0,\r\n"),
            std::string::npos);
  EXPECT_NE(FromPyMovie.ResultsText.find("Camera = asi462mm\r\n"), std::string::npos);
}

TEST(SameRecording, AcquisitionDelayGivesTheSameDelaysToTheirRounding) {
  const test::TTempFolder Folder;
  test::TLedRecordingSpec Spec;
  Spec.Leds = {{9}, {15}, {21}};
  Spec.Noise = 200;
  const std::string Text = test::LedRecording(Spec);
  const TRun FromTangra =
      RunOn(Folder.Write("tangra.csv", Text), TCheckKind::AcquisitionDelay, "3");
  const TRun FromPyMovie = RunOn(Folder.Write("pymovie.csv", test::PyMovieFromTangra(Text)),
                                 TCheckKind::AcquisitionDelay, "3");
  const auto& A = SummaryOf<TAqdSummary>(FromTangra);
  const auto& B = SummaryOf<TAqdSummary>(FromPyMovie);
  ASSERT_TRUE(A.Regressed);
  ASSERT_TRUE(B.Regressed);
  EXPECT_NEAR(B.ExposureMs, A.ExposureMs, 1e-3);
  ASSERT_EQ(B.PerLed.size(), 3u);
  for (std::size_t Led = 0; Led < 3; ++Led) {
    EXPECT_EQ(B.PerLed[Led].Threshold, A.PerLed[Led].Threshold);
    EXPECT_EQ(B.PerLed[Led].StartingY, A.PerLed[Led].StartingY);
    EXPECT_EQ(B.PerLed[Led].Pulses, A.PerLed[Led].Pulses);
    // Each delay is written to 0.1 ms; a time 0.04 ms apart may round it the other way.
    EXPECT_NEAR(B.PerLed[Led].MeanMs, A.PerLed[Led].MeanMs, 0.1);
    EXPECT_NEAR(B.PerLed[Led].MeanMs, Spec.Leds[Led].DelayMs, 1);
  }
  EXPECT_NEAR(B.Slope, A.Slope, 1e-3);
  EXPECT_NE(FromPyMovie.Result.Report.find("Camera            = test-cam\n"), std::string::npos);
  EXPECT_NE(FromPyMovie.ResultsText.find("\r\n# PyMovie Version 4.2.5\r\n"), std::string::npos);
}

}  // namespace
}  // namespace nocturo
