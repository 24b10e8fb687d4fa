// The report and the results file of a run.
#include "checks/detectability/detectability_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "checks/detectability/detectability_check.h"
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

// Splits at every occurrence of Break and keeps empty pieces: "a,b," gives {"a", "b", ""} and an
// empty text gives {""}. That is why callers cut a trailing "\r\n" before splitting.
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
  // Counts each byte whose top two bits are not 10, so a two-byte character such as σ takes one
  // column and does not widen the line.
  for (const char C : Line) Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  return Count;
}

TEST(DetectabilityReport, LinesUpItsTableAndSaysNoneForEmptyAnswers) {
  // A drop of 0 means no event, so the report's answers come out as none and the verdict as Not
  // detectable.
  const TDetOutcome Outcome = SmallRun(0);
  const std::string Report = DetectabilityReport(Outcome);
  const std::vector<std::string> Lines = Split(Report, "\n");
  EXPECT_EQ(Lines.front(), "DETECTABILITY BY EVENT DURATION");
  // The 63 '=' of the rule under the title set the width that the table's lines must match.
  EXPECT_EQ(Lines[1], std::string(63, '='));
  // The report must end with "END." and no newline after it; a trailing "\n" would leave an empty
  // last piece from Split.
  EXPECT_EQ(Lines.back(), "END.");
  EXPECT_NE(Report.find("\nMinimum detectable : none\n"), std::string::npos);
  EXPECT_NE(Report.find("\n90 % detection     : none\n"), std::string::npos);
  EXPECT_NE(Report.find("\nVerdict            : Not detectable\n"), std::string::npos);
  // The header of the table and one row per duration, all as wide as the rule under it.
  std::size_t Header = 0;
  while (Lines[Header].rfind(" Dur. (s)", 0) != 0) ++Header;
  // The checked lines are the header, the rule under it and one row per duration: with 3
  // durations, 5 lines of 63 columns.
  for (std::size_t I = 0; I < Outcome.Durations.size() + 2; ++I)
    EXPECT_EQ(Columns(Lines[Header + I]), 63u) << Lines[Header + I];
}

TEST(DetectabilityReport, NumbersKeepTheirPointInAnyLocale) {
  const TDetOutcome Outcome = SmallRun(0.3);
  const std::string Report = DetectabilityReport(Outcome);
  const std::string Csv = DetectabilityResultsCsv(Outcome);
  // Setting both the C++ global locale and the C locale to German, where the decimal mark is a
  // comma, catches a number formatted through either one. If that locale is not installed,
  // std::locale's constructor throws and the test fails.
  const std::locale Previous = std::locale::global(std::locale("de_DE.UTF-8"));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string GermanReport = DetectabilityReport(Outcome);
  const std::string GermanCsv = DetectabilityResultsCsv(Outcome);
  // Both locales are restored before the comparisons, so later tests in the process run under "C"
  // again.
  std::locale::global(Previous);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(GermanReport, Report);
  EXPECT_EQ(GermanCsv, Csv);
}

// The settings rows that follow the answers, and the rows of the noise estimate and the dip
// after them.
constexpr std::size_t kSettingsRows = 8;
// The four rows of the noise interval and the eight of the observed dip, listed in full by the
// later test.
constexpr std::size_t kLaterRows = 12;

TEST(DetectabilityResults, HoldsAHeaderARowPerDurationAndTheAnswers) {
  const TDetOutcome Outcome = SmallRun(0.3);
  const std::string Csv = DetectabilityResultsCsv(Outcome);
  ASSERT_GE(Csv.size(), 2u);
  // The file ends with "\r\n", and those two bytes are cut off before splitting so no empty last
  // row appears.
  EXPECT_EQ(Csv.substr(Csv.size() - 2), "\r\n");
  std::vector<std::string> Rows = Split(Csv.substr(0, Csv.size() - 2), "\r\n");
  // A header, one row per duration, five answer rows ending with the verdict, then the settings
  // and the later rows.
  ASSERT_EQ(Rows.size(), 1 + Outcome.Durations.size() + 5 + kSettingsRows + kLaterRows);
  // Once the settings and later rows are dropped, the verdict is the last row and "Minimum
  // detectable" is five rows above it.
  Rows.resize(Rows.size() - kSettingsRows - kLaterRows);
  EXPECT_EQ(Rows[0],
            "Duration (s),Frames,Window,Threshold (ADU),Depth/Threshold,P,P low,P high,Hits,Trials,"
            "Observed (ADU),Observed p,Predicted");
  for (std::size_t J = 0; J < Outcome.Durations.size(); ++J) {
    const std::vector<std::string> Fields = Split(Rows[1 + J], ",");
    // Thirteen fields match the header's columns; this split only works because no duration field
    // holds a comma.
    ASSERT_EQ(Fields.size(), 13u) << Rows[1 + J];
    // 15 significant digits.
    EXPECT_NEAR(std::stod(Fields[5]), Outcome.Durations[J].Probability, 1e-14);
    EXPECT_NEAR(std::stod(Fields[3]) / Outcome.Durations[J].Threshold, 1, 1e-14);
  }
  // The results file uses the same verdict words as VerdictText.
  EXPECT_EQ(Rows[Rows.size() - 1], "Verdict," + std::string(VerdictText(Outcome.Verdict)));
  EXPECT_EQ(Rows[Rows.size() - 5].rfind("Minimum detectable (s),", 0), 0u);
}

// The settings follow the answers, so the file alone tells how to repeat the run.
TEST(DetectabilityResults, EndsWithTheSettingsOfTheRun) {
  const TDetOutcome Outcome = SmallRun(0.3);
  // Values are written only as long as they need to be: 0.3, 0.2, and 40 ms from a 0.04 s frame
  // time.
  const std::string Settings = "Magnitude drop,0.3\r\nPredicted duration (s),0.2\r\n";
  // SmallRun leaves the false-alarm rate and the seed at their defaults, so the file must show
  // those.
  const std::string Run =
      "False-alarm rate,0.003\r\nTrials,1000\r\nSeed," + std::to_string(kDetDefaultSeed) + "\r\n";
  // With default inputs the file names target object 1 and prints the outcome's own baseline
  // indices, 0 to 399. The second case names the aperture and marks the frame time as given. Its
  // frame numbers supply the baseline 107 to 306 that is printed instead.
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
         Inputs.Frames = TDetFrameNumbers{.Baseline = {{107, 306}}};
         return Inputs;
       }(),
       "Verdict,Detectable\r\nTarget aperture,target\r\n" + Settings +
           "Baseline frames,107 to 306\r\n" + Run + "Frame time (ms) given,40\r\n"},
  };
  ASSERT_EQ(Outcome.Verdict, TDetVerdict::Detectable);
  for (const auto& Case : Cases) {
    const std::string Csv = DetectabilityResultsCsv(Outcome, Case.Inputs);
    // Following the ending with "Predicted P noise low," checks that the later rows come straight
    // after the settings, with nothing in between.
    EXPECT_NE(Csv.find("\r\n" + Case.Ending + "Predicted P noise low,"), std::string::npos) << Csv;
  }
}

// A run of 240 frames numbered from 2, by hand: three durations (the prediction's marked), a dip
// at frames 161 to 166 inside the baseline that noise alone hardly makes, a noise estimate that
// allows any verdict and a baseline short for the longest window.
TDetOutcome HandMade() {
  TDetOutcome Outcome;
  Outcome.Frames = 240;
  Outcome.FrameTimeMs = 40;
  Outcome.Baseline = {{0, 239}};
  Outcome.BaselineMean = 2400;
  Outcome.Sigma = 300;
  Outcome.MagDrop = 0.4;
  Outcome.EventDepth = 736.1;
  Outcome.FalseAlarm = 0.003;
  Outcome.Trials = 50000;
  Outcome.Seed = 7;
  Outcome.Durations = {{.Seconds = 0.04,
                        .Frames = 1,
                        .Window = 1,
                        .Threshold = 1372.7,
                        .Probability = 0.0176,
                        .ObservedStatistic = 1010.25,
                        .ObservedPValue = 0.41},
                       {.Seconds = 0.2,
                        .Frames = 5,
                        .Window = 5,
                        .Threshold = 613.1,
                        .Probability = 0.8273,
                        .Predicted = true,
                        .ObservedStatistic = 2390.5,
                        .ObservedPValue = 2.0 / 50001},
                       {.Seconds = 0.6599999999999999,
                        .Frames = 16.5,
                        .Window = 16,
                        .Threshold = 333.1,
                        .Probability = 1,
                        .ObservedStatistic = 800,
                        .ObservedPValue = 0.0312}};
  // This must equal the P of the row marked Predicted, 0.8273.
  Outcome.PredictedSeconds = 0.2;
  Outcome.PredictedProbability = 0.8273;
  Outcome.PredictedProbabilityLow = 0.824;
  Outcome.PredictedProbabilityHigh = 0.8306;
  // An interval of 0.41 to 0.93 reaches from "Not detectable" to "Detectable", so the report warns
  // that "Marginal" is not sure.
  Outcome.PredictedProbabilityNoiseLow = 0.41;
  Outcome.PredictedProbabilityNoiseHigh = 0.93;
  Outcome.BootstrapRefits = 200;
  Outcome.BootstrapTrials = 2000;
  Outcome.Verdict = TDetVerdict::Marginal;
  // Set by hand: the report takes this flag as given and does not recount windows (240 frames hold
  // 15 of 16).
  Outcome.ShortBaseline = true;
  TDetObservedDip& Dip = Outcome.Observed;
  // The indices are zero-based. With frames numbered from 2, 159 to 164 print as 161 to 166, and
  // the ranges print as 2-160,167-241. The drop is -2.5·log10(1 − 2390.5/2400) = 6.006 mag.
  // PAdjusted is three times PValue, the most that three windows allow.
  Dip = {.DurationIndex = 1,
         .FirstIndex = 159,
         .LastIndex = 164,
         .Seconds = 0.2,
         .Depth = 2390.5,
         .MagDrop = -2.5 * std::log10(1 - 2390.5 / 2400),
         .PValue = 2.0 / 50001,
         .PAdjusted = 6.0 / 50001,
         .InBaseline = true,
         .BaselineWithout = {{0, 158}, {165, 239}}};
  return Outcome;
}

// The inputs of the check for HandMade: its frame numbers and its warnings.
TDetReportInputs HandMadeInputs(const TDetOutcome& Outcome) {
  std::vector<double> Frames;
  // Frame numbers 2 to 241 for the 240 frames.
  for (std::size_t I = 0; I < Outcome.Frames; ++I) Frames.push_back(2 + static_cast<double>(I));
  TDetReportInputs Inputs;
  Inputs.Frames = DetFrameNumbers(Outcome, Frames);
  // The warnings are built from the frame numbers, so they quote frames 161 to 166 and not
  // indices.
  Inputs.Warnings = DetectabilityWarnings(Outcome, *Inputs.Frames);
  return Inputs;
}

// The report's text with its wrapped lines joined again.
std::string Unwrapped(std::string Text) {
  // Wrapped lines carry on after a 21-space indent. Replacing each break and indent with one space
  // restores sentences that the checks can search.
  const std::string Break = "\n" + std::string(21, ' ');
  for (std::size_t At; (At = Text.find(Break)) != std::string::npos;)
    Text.replace(At, Break.size(), " ");
  return Text;
}

TEST(DetectabilityReport, NamesTheDipBothIntervalsAndTheWarnings) {
  const TDetOutcome Outcome = HandMade();
  const TDetReportInputs Inputs = HandMadeInputs(Outcome);
  const std::string Report = DetectabilityReport(Outcome, Inputs);
  // The 72-column limit is checked on the wrapped report, before the lines are joined.
  for (const std::string& Line : Split(Report, "\n")) EXPECT_LE(Columns(Line), 72u) << Line;
  const std::string Text = Unwrapped(Report);
  // In the second table, depth over threshold is 1010.25/1372.7 = 0.74, 2390.5/613.1 = 3.90 and
  // 800/333.1 = 2.40. A p of 2/50001 prints as 0.000040, and the dip's 7.97 σ is 2390.5/300.
  for (const char* Part :
       {"\n    0.040     1.00      1    1372.7   0.00 0.0176 0.0000-0.0000\n"
        "*   0.200     5.00      5     613.1   0.00 0.8273 0.0000-0.0000\n"
        "    0.660    16.50     16     333.1   0.00 1.0000 0.0000-0.0000\n",
        "\nPredicted, P       : 0.8273 (the row marked *)\n"
        "Monte Carlo 95 %   : 0.8240-0.8306 (the error of counting 50000 trials)\n"
        "Noise estimate 95 %: 0.41-0.93 (the error of measuring the noise on 240 frames: 200 "
        "bootstrap refits of 2000 trials each)\n"
        "Verdict            : Marginal (noise estimate allows 0.41-0.93)\n",
        "\n    0.040      1    1372.7      1010.3    0.74     0.4100\n"
        "*   0.200      5     613.1      2390.5    3.90   0.000040\n"
        "    0.660     16     333.1       800.0    2.40     0.0312\n",
        "\nMost significant dip, against noise alone:\n"
        "Frames             : 161 to 166 (a window of 6 frames, duration 0.200 s)\n"
        "Depth              : 2390.5 ADU = 7.97 σ, a drop of 6.006 mag\n"
        "p at its duration  : 0.000040\n"
        "p, all durations   : 0.00012 (adjusted for the 3 durations looked at)\n"
        "Could it be noise? : hardly: noise alone makes a dip this deep in fewer than 1 % of "
        "light curves (an event, or a cloud, wind or a tracking fault)\n"
        "In the baseline    : yes, where it widens σ and τ: leave it out with the baseline "
        "2-160,167-241 (--baseline)\n",
        "\nWarning            : The noise estimate allows P from 0.41 to 0.93 at the predicted "
        "duration, from \"Not detectable\" to \"Detectable\": the verdict \"Marginal\" is not "
        "sure. A longer baseline measures the noise better.\n"
        "Warning            : The baseline is short for events this long: its 240 frames hold "
        "fewer than ten windows of the longest duration looked at, 16 frames (0.660 s). Slow "
        "drifts in a short baseline make τ low for long windows, and P too high.\n"
        "Warning            : The light curve dips at frames 161 to 166 deeper than noise "
        "alone makes (p 0.00012 for all the durations looked at), inside the baseline, where "
        "it widens σ and raises τ. Leave it out with the baseline 2-160,167-241 "
        "(--baseline).\n"})
    EXPECT_NE(Text.find(Part), std::string::npos) << Part << "\n" << Report;
}

// Each warning, and each variant of the dip's lines, follows from its own field alone.
TEST(DetectabilityReport, SaysOnlyWhatTheOutcomeHolds) {
  // Change alters one field of HandMade. Warnings is how many warnings HandMadeInputs should then
  // give.
  struct TCase {
    const char* Name;
    void (*Change)(TDetOutcome&);
    std::vector<std::string> Says, SaysNot;
    std::size_t Warnings;
  };
  // As made there are three warnings: the unsure verdict, the short baseline and the dip in the
  // baseline. Each case after this removes at most one of them.
  const TCase Cases[] = {
      {"as made", [](TDetOutcome&) {}, {}, {}, 3},
      {"deeper than the signal",
       [](TDetOutcome& O) { O.Observed.MagDrop = std::numeric_limits<double>::infinity(); },
       {"σ, deeper than the whole signal (B = 2400.0 ADU)\n"},
       {" mag\n"},
       3},
      {"dip outside the baseline",
       [](TDetOutcome& O) { O.Observed.InBaseline = false; },
       {"\nIn the baseline    : no\n"},
       {"The light curve dips"},
       2},
      {"dip noise could make",
       [](TDetOutcome& O) { O.Observed.PAdjusted = 0.3; },
       {"\nCould it be noise? : yes: noise alone makes dips this deep, no sign of an event\n",
        "\nIn the baseline    : yes\n"},
       {"The light curve dips"},
       2},
      {"dip noise rarely makes",
       [](TDetOutcome& O) { O.Observed.PAdjusted = 0.03; },
       {"\nCould it be noise? : unlikely: noise alone makes a dip this deep in fewer than 5 % of "
        "light curves, not conclusive\n"},
       {"The light curve dips"},
       2},
      {"noise estimate within one verdict",
       [](TDetOutcome& O) {
         // An interval of 0.62 to 0.89 stays inside one verdict, so the interval is printed but no
         // warning appears.
         O.PredictedProbabilityNoiseLow = 0.62;
         O.PredictedProbabilityNoiseHigh = 0.89;
       },
       {"\nVerdict            : Marginal\n", "Noise estimate 95 %: 0.62-0.89 ("},
       {"The noise estimate allows"},
       2},
      {"noise estimate not made",
       [](TDetOutcome& O) { O.BootstrapRefits = 0; },
       {"\nVerdict            : Marginal\n"},
       {"Noise estimate 95 %", "estimate allows"},
       2},
      {"long baseline",
       [](TDetOutcome& O) { O.ShortBaseline = false; },
       {},
       {"The baseline is short"},
       2},
  };
  // Each case starts from a fresh HandMade, so changes never carry over from one case to the next.
  for (const TCase& Case : Cases) {
    TDetOutcome Outcome = HandMade();
    Case.Change(Outcome);
    const TDetReportInputs Inputs = HandMadeInputs(Outcome);
    EXPECT_EQ(Inputs.Warnings.size(), Case.Warnings) << Case.Name;
    const std::string Text = Unwrapped(DetectabilityReport(Outcome, Inputs));
    for (const std::string& Part : Case.Says)
      EXPECT_NE(Text.find(Part), std::string::npos) << Case.Name << ": " << Part << "\n" << Text;
    for (const std::string& Part : Case.SaysNot)
      EXPECT_EQ(Text.find(Part), std::string::npos) << Case.Name << ": " << Part << "\n" << Text;
  }
}

// The new columns and rows come after the ones others read; a field holding ',' is quoted and the
// baseline's ranges are joined without one.
TEST(DetectabilityResults, AddsTheDipAndTheWarningsAfterTheSettings) {
  TDetOutcome Outcome = HandMade();
  // An infinite drop is written as "Inf" in the file.
  Outcome.Observed.MagDrop = std::numeric_limits<double>::infinity();
  TDetReportInputs Inputs = HandMadeInputs(Outcome);
  // The two ranges are joined with "; " so that the row gets no extra comma.
  Inputs.Frames->Baseline = {{2, 160}, {167, 241}};
  const std::string Csv = DetectabilityResultsCsv(Outcome, Inputs);
  const std::vector<std::string> Rows = Split(Csv.substr(0, Csv.size() - 2), "\r\n");
  // The three rows after the later rows are the warnings.
  ASSERT_EQ(Rows.size(), 1 + 3 + 5 + kSettingsRows + kLaterRows + 3);
  // A P of 0 gives intervals of 0 and 0, and the marked row says yes while the others say no.
  EXPECT_EQ(Rows[1], "0.04,1,1,1372.7,0,0.0176,0,0,0,50000,1010.25,0.41,no");
  // 2/50001 is written in fixed notation with 15 significant digits: 0.0000399992000159997.
  EXPECT_EQ(Rows[2], "0.2,5,5,613.1,0,0.8273,0,0,0,50000,2390.5,0.0000399992000159997,yes");
  EXPECT_EQ(Rows[3].substr(0, 5), "0.66,");
  // The header, 3 durations and 5 answer rows fill rows 0 to 8. The settings then go target,
  // magnitude drop, predicted duration and baseline, which puts the baseline at 12.
  EXPECT_EQ(Rows[12], "Baseline frames,2 to 160; 167 to 241");
  const std::vector<std::string> Later(Rows.end() - kLaterRows - 3, Rows.end() - 3);
  EXPECT_EQ(
      Later,
      (std::vector<std::string>{
          "Predicted P noise low,0.41", "Predicted P noise high,0.93", "Bootstrap refits,200",
          "Bootstrap trials,2000", "Observed dip first frame,161", "Observed dip last frame,166",
          "Observed dip duration (s),0.2", "Observed dip depth (ADU),2390.5",
          "Observed dip magnitude drop,Inf", "Observed dip p,0.0000399992000159997",
          "Observed dip p adjusted,0.000119997600047999", "Observed dip in baseline,yes"}));
  // Quoted, each '"' in them doubled.
  for (std::size_t I = 0; I < 3; ++I) {
    std::string Quoted;
    // Each '"' is doubled inside a quoted field, as in CSV.
    for (const char C : Inputs.Warnings[I]) Quoted += C == '"' ? "\"\"" : std::string(1, C);
    EXPECT_EQ(Rows[Rows.size() - 3 + I], "Warning,\"" + Quoted + "\"");
  }
}

TEST(DetectabilityReport, WritesDurationsAndPValuesWithTheDigitsTheyHave) {
  // Three decimals unless more are needed: 0.1801 keeps four and 1/3 prints six. Floating-point
  // noise such as 0.6599999999999999 rounds back to three.
  const std::pair<double, const char*> Durations[] = {
      {0.04, "0.040"},       {0.6599999999999999, "0.660"},
      {0.1801, "0.1801"},    {0.12000000000000001, "0.120"},
      {1.0 / 3, "0.333333"}, {12.5, "12.500"}};
  for (const auto& [Seconds, Text] : Durations) EXPECT_EQ(DurationText(Seconds), Text);
  // Four decimals for larger p-values. Small ones keep two significant digits: 0.00012, 0.000040
  // and 0.0000020.
  const std::pair<double, const char*> PValues[] = {
      {1, "1.0000"},        {0.41, "0.4100"},          {0.0312, "0.0312"},
      {0.00012, "0.00012"}, {2.0 / 50001, "0.000040"}, {1.0 / 500001, "0.0000020"}};
  for (const auto& [PValue, Text] : PValues) EXPECT_EQ(PValueText(PValue), Text);
}

}  // namespace
}  // namespace nocturo
