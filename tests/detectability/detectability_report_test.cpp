// The report and the results file of a run.
#include "checks/detectability/detectability_report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "tests/detectability/light_curves.h"

namespace nocturo {
namespace {

TDetOutcome SmallRun(double MagDrop) {
  TDetOptions Options;
  Options.MagDrop = MagDrop;
  Options.PredictedSeconds = 0.2;
  Options.Trials = 1000;
  return RunDetectability(test::Ar1Curve(400, 1000, 20, 0.3, 9), 0.04, Options);
}

std::vector<std::string> Split(const std::string& Text, const std::string& Break) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find(Break, Start)) != std::string::npos;
       Start = End + Break.size())
    Lines.push_back(Text.substr(Start, End - Start));
  Lines.push_back(Text.substr(Start));
  return Lines;
}

// Columns on screen: UTF-8 continuation bytes take none.
std::size_t Columns(const std::string& Line) {
  std::size_t Count = 0;
  for (const char C : Line) Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  return Count;
}

TEST(DetectabilityReport, LinesUpItsTableAndSaysNoneForEmptyAnswers) {
  const TDetOutcome Outcome = SmallRun(0);
  const std::string Report = DetectabilityReport(Outcome);
  const std::vector<std::string> Lines = Split(Report, "\n");
  EXPECT_EQ(Lines.front(), "DETECTABILITY BY EVENT DURATION");
  EXPECT_EQ(Lines[1], std::string(63, '='));
  EXPECT_EQ(Lines.back(), "END.");
  EXPECT_NE(Report.find("\nMinimum detectable : none\n"), std::string::npos);
  EXPECT_NE(Report.find("\n90 % detection     : none\n"), std::string::npos);
  EXPECT_NE(Report.find("\nVerdict            : Not detectable\n"), std::string::npos);
  // The header of the table and one row per duration, all as wide as the rule under it.
  std::size_t Header = 0;
  while (Lines[Header].rfind(" Dur. (s)", 0) != 0) ++Header;
  for (std::size_t I = 0; I < Outcome.Durations.size() + 2; ++I)
    EXPECT_EQ(Columns(Lines[Header + I]), 63u) << Lines[Header + I];
}

TEST(DetectabilityReport, NumbersKeepTheirPointInAnyLocale) {
  const TDetOutcome Outcome = SmallRun(0.3);
  const std::string Report = DetectabilityReport(Outcome);
  const std::string Csv = DetectabilityResultsCsv(Outcome);
  const std::locale Previous = std::locale::global(std::locale("de_DE.UTF-8"));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string GermanReport = DetectabilityReport(Outcome);
  const std::string GermanCsv = DetectabilityResultsCsv(Outcome);
  std::locale::global(Previous);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(GermanReport, Report);
  EXPECT_EQ(GermanCsv, Csv);
}

// The settings rows that follow the answers.
constexpr std::size_t kSettingsRows = 8;

TEST(DetectabilityResults, HoldsAHeaderARowPerDurationAndTheAnswers) {
  const TDetOutcome Outcome = SmallRun(0.3);
  const std::string Csv = DetectabilityResultsCsv(Outcome);
  ASSERT_GE(Csv.size(), 2u);
  EXPECT_EQ(Csv.substr(Csv.size() - 2), "\r\n");
  std::vector<std::string> Rows = Split(Csv.substr(0, Csv.size() - 2), "\r\n");
  ASSERT_EQ(Rows.size(), 1 + Outcome.Durations.size() + 5 + kSettingsRows);
  Rows.resize(Rows.size() - kSettingsRows);
  EXPECT_EQ(
      Rows[0],
      "Duration (s),Frames,Window,Threshold (ADU),Depth/Threshold,P,P low,P high,Hits,Trials");
  for (std::size_t J = 0; J < Outcome.Durations.size(); ++J) {
    const std::vector<std::string> Fields = Split(Rows[1 + J], ",");
    ASSERT_EQ(Fields.size(), 10u) << Rows[1 + J];
    // 15 significant digits.
    EXPECT_NEAR(std::stod(Fields[5]), Outcome.Durations[J].Probability, 1e-14);
    EXPECT_NEAR(std::stod(Fields[3]) / Outcome.Durations[J].Threshold, 1, 1e-14);
  }
  EXPECT_EQ(Rows[Rows.size() - 1], "Verdict," + std::string(VerdictText(Outcome.Verdict)));
  EXPECT_EQ(Rows[Rows.size() - 5].rfind("Minimum detectable (s),", 0), 0u);
}

// The settings follow the answers, so the file alone tells how to repeat the run.
TEST(DetectabilityResults, EndsWithTheSettingsOfTheRun) {
  const TDetOutcome Outcome = SmallRun(0.3);
  const std::string Settings = "Magnitude drop,0.3\r\nPredicted duration (s),0.2\r\n";
  const std::string Run =
      "False-alarm rate,0.003\r\nTrials,1000\r\nSeed," + std::to_string(kDetDefaultSeed) + "\r\n";
  const struct {
    TDetReportInputs Inputs;
    std::string Ending;
  } Cases[] = {
      {{},
       "Verdict,Detectable\r\nTarget object,1\r\n" + Settings + "Baseline frames,0 to 399\r\n" +
           Run + "Frame time (ms),40\r\n"},
      {[] {
         TDetReportInputs Inputs;
         Inputs.Aperture = "target";
         Inputs.FrameTimeGiven = true;
         Inputs.BaselineFrames = "107 to 306";
         return Inputs;
       }(),
       "Verdict,Detectable\r\nTarget aperture,target\r\n" + Settings +
           "Baseline frames,107 to 306\r\n" + Run + "Frame time (ms) given,40\r\n"},
  };
  ASSERT_EQ(Outcome.Verdict, TDetVerdict::Detectable);
  for (const auto& Case : Cases) {
    const std::string Csv = DetectabilityResultsCsv(Outcome, Case.Inputs);
    EXPECT_TRUE(Csv.ends_with(Case.Ending)) << Csv;
  }
}

}  // namespace
}  // namespace nocturo
