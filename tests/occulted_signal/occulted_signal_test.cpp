/*
 * Drives the occulted-signal check on Tangra CSV files written into obs/ of a temporary folder
 * that is also the working directory. Each test writes an input and scans its header with
 * CheckTangraHeader. It then either reads the object 1 differences (ReadSignalDifferences,
 * CollectSignalDifferences) or runs the whole check with a magnitude drop. It compares the
 * counters and anomaly log in TCosModule, the text report in State.CosReport, the side file
 * Contenu_tSmB.txt in the working directory and the results file beside the input. One Module is
 * reused across cases, so the expectations assume each read starts its counters afresh.
 */
#include "checks/occulted_signal/occulted_signal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "common/file_errors.h"
#include "common/header_scan.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "tests/occulted_signal/cos_test_files.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

using test::CosFileOfDifferences;
using test::CosRow;
using test::kDashLine;
using test::kEqualLine;
using test::kOneObjectHeader;
using test::ReadWholeFile;
using TKind = test::TFakePlatform::TMessage::TKind;

// The inputs lie in obs/ of a temporary folder that is also the working directory, so the side
// file and the results file are told apart.
class OccultedSignal : public ::testing::Test {
 protected:
  // Applies the confirmed settings, then a blank thousands separator; with it the worked example's
  // report shows 1,000.0 while its results row shows 1 000.0.
  OccultedSignal() {
    ApplyConfirmSettings(State);
    State.ThousandSeparator = " ";
  }

  // Writes obs/Name, makes it the file under analysis and scans its header.
  void UseInput(const std::string& Name, std::string_view Text) {
    State.CsvFileName = Folder.Write("obs/" + Name, Text);
    // The header scan must succeed before any read; a failed ASSERT here returns from this helper
    // only, and the calling test goes on.
    ASSERT_TRUE(CheckTangraHeader(State));
  }

  TCheckOutcome Run(double MagDrop) {
    // The check reads MagDrop from State, so it is stored before each call.
    State.MagDrop = MagDrop;
    return CheckOccultedSignal(State, Platform, Module);
  }

  // The side file is looked for in the working directory, the folder's root, not in obs/ beside
  // the input.
  std::string SideFile() const { return ReadWholeFile(Folder.Path() / "Contenu_tSmB.txt"); }
  std::string ResultsPath() const {
    return (Folder.Path() / "obs" / "_CheckOccultSignal_Results.csv").string();
  }

  // The value after Label on its line of CosReport, or "missing".
  std::string ReportValue(std::string_view Label) const {
    const std::string& Report = State.CosReport;
    // The search includes the preceding newline, so a label on the report's first line is not
    // found, and a text that merely ends another label is not matched.
    const std::size_t At = Report.find("\n" + std::string(Label));
    if (At == std::string::npos) return "missing";
    const std::size_t Start = At + 1 + Label.size();
    // When the value ends the report, find returns npos and substr takes the rest; for the line
    // Valid frames number: 3 that label yields 3.
    return Report.substr(Start, Report.find('\n', Start) - Start);
  }

  test::TTempFolder Folder;
  // Folder must stay declared before WorkingDirectory, whose initializer reads Folder.Path();
  // members are built in declaration order.
  test::TWorkingDirectory WorkingDirectory{Folder.Path()};
  test::TFakePlatform Platform;
  TNocturoState State;
  TCosModule Module;
};

TEST_F(OccultedSignal, KeepsTheDifferenceOfEveryNumericRowInFileOrder) {
  // Four objects: only the signal and background of object 1 count, whatever the others hold.
  UseInput("four.csv",
           std::string(kOneObjectHeader.substr(0, kOneObjectHeader.rfind("FrameNo"))) +
               "FrameNo,Time (UT),Signal (1), Background (1),Signal (2), Background (2),"
               "Signal (3), Background (3),Signal (4), Background (4)\n"
               "7,[08:48:48.666],87877,44718,abc,,1,2,3,4\n"
               "8,[08:48:48.726],83046.5,41474,1,2,3,4,5,6\n"
               "9,[08:48:48.786],-2e1,10,,,,,,\n");
  // Object 1 only: 87877 - 44718 = 43159, 83046.5 - 41474 = 41572.5 and -2e1 - 10 = -30, while abc
  // and the empty fields of objects 2 to 4 log nothing.
  const TArrayOfDouble Differences = ReadSignalDifferences(State, Module);
  EXPECT_EQ(Differences, (TArrayOfDouble{43159, 41572.5, -30}));
  EXPECT_EQ(Module.CosTotalFrames, 3u);
  EXPECT_EQ(Module.CosValidFrames, 3u);
  EXPECT_EQ(Module.CosAnomalyCount, 0u);
  EXPECT_EQ(Module.CosAnomalyLog, "");
}

TEST_F(OccultedSignal, LogsEveryRefusedValueAndSetsItsRowAside) {
  struct TCase {
    std::string Separator;
    std::string Row;
    std::string Log;  // empty: the row is kept
  };
  // Each case sits between frame 7 (1950 - 1000 = 950) and frame 8 (2050 - 1000 = 1050), so the
  // first and last differences stay fixed whatever the middle row does.
  const TCase Cases[] = {
      {" ", CosRow(12, "abc", ""),
       "Frame 12 Signal(1)=[abc] Anomalie\nFrame 12 BackGround(1)=[] Anomalie\n"},
      {" ", CosRow(13, "2000", "x1"), "Frame 13 BackGround(1)=[x1] Anomalie\n"},
      // Blanks around a number: refused when the regional separator is a blank, else trimmed.
      {" ", CosRow(14, " 2000 ", "1000"), "Frame 14 Signal(1)=[ 2000 ] Anomalie\n"},
      {"", CosRow(14, " 2000 ", "1000"), ""},
      {"", CosRow(15, "2 000", "1000"), "Frame 15 Signal(1)=[2 000] Anomalie\n"},
      {",", CosRow(15, "2000", "1000"), ""},
      // Short rows: the missing fields are empty texts.
      {" ", "16,[08:48:48.666],2000\n", "Frame 16 BackGround(1)=[] Anomalie\n"},
      {" ", "17\n", "Frame 17 Signal(1)=[] Anomalie\nFrame 17 BackGround(1)=[] Anomalie\n"},
      {" ", "\n", "Frame  Signal(1)=[] Anomalie\nFrame  BackGround(1)=[] Anomalie\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Separator + "|" + Case.Row);
    State.ThousandSeparator = Case.Separator;
    UseInput("rows.csv", std::string(kOneObjectHeader) + CosRow(7, "1950", "1000") + Case.Row +
                             CosRow(8, "2050", "1000"));
    const TArrayOfDouble Differences = ReadSignalDifferences(State, Module);
    const bool Kept = Case.Log.empty();
    EXPECT_EQ(Module.CosAnomalyLog, Case.Log);
    // The count is of rows, not of refused fields: frame 12 logs two lines yet counts one anomaly.
    EXPECT_EQ(Module.CosAnomalyCount, Kept ? 0u : 1u);
    EXPECT_EQ(Module.CosTotalFrames, 3u);
    EXPECT_EQ(Module.CosValidFrames, Kept ? 3u : 2u);
    EXPECT_EQ(Differences.size(), Module.CosValidFrames);
    EXPECT_EQ(Differences.front(), 950);
    EXPECT_EQ(Differences.back(), 1050);
    // Keeping the chart's series or the kept rows' frames and times changes nothing of the rest.
    for (const bool KeepFigure : {false, true}) {
      for (const bool KeepRows : {false, true}) {
        TCosModule Other;
        Other.KeepFigure = KeepFigure;
        TCosKeptRows Rows;
        // A fresh module per call, so its log and count come from this collection alone.
        EXPECT_EQ(CollectSignalDifferences(State, Other, KeepRows ? &Rows : nullptr), Differences);
        EXPECT_EQ(Other.CosAnomalyLog, Case.Log);
        EXPECT_EQ(Other.CosAnomalyCount, Module.CosAnomalyCount);
        // Kept rows hold frames only for accepted rows, while the figure gets a value for each of
        // the three rows, the refused one included.
        EXPECT_EQ(Rows.Frames.size(), KeepRows ? Differences.size() : 0u);
        EXPECT_EQ(Other.Figure.Values.size(), KeepFigure ? 3u : 0u);
      }
    }
  }
}

TEST_F(OccultedSignal, NanIsNoAnomalyButSpoilsEveryStatistic) {
  UseInput("nan.csv", std::string(kOneObjectHeader) + CosRow(7, "1950", "1000") +
                          CosRow(8, "nan", "1000") + CosRow(9, "2000", "NAN"));
  EXPECT_EQ(Run(1), TCheckOutcome::Completed);
  // The texts nan and NAN parse as numbers, so no row is refused and all three count as valid.
  EXPECT_EQ(Module.CosAnomalyCount, 0u);
  EXPECT_EQ(Module.CosValidFrames, 3u);
  for (const char* Label : {"ADU Mean           : ", "ADU St.Dev. (σ)    : ",
                            "Threshold 2σ       : ", "ADU drop (σ unit)  : "})
    EXPECT_EQ(ReportValue(Label), "Nan") << Label;
  // Comparisons with NaN are false, so the verdict falls to Doubtful.
  EXPECT_EQ(ReportValue("Conclusion         : "), "Doubtful");
  // Side file layout: one index,difference line per kept row, a blank line, the count, then the
  // mean; the mean of 950 and two NaN differences is Nan.
  EXPECT_EQ(SideFile(), "0,950\r\n1,Nan\r\n2,Nan\r\n\r\n3\r\nNan\r\n");
  // With no anomaly the results row is still appended, NaN fields and all.
  EXPECT_EQ(ReadWholeFile(ResultsPath()), std::string(test::kCosResultsHeader) +
                                              "nan.csv,1,3,Nan,Nan,Nan,Nan,Nan,Nan,Doubtful\r\n");
}

TEST_F(OccultedSignal, SideFileHoldsThePositionsTheDifferencesTheirCountAndMean) {
  UseInput("a.csv", std::string(kOneObjectHeader) + CosRow(7, "30", "20") + CosRow(8, "x", "0") +
                        CosRow(9, "20.5", "0"));
  Run(1);
  // Indexes count kept rows from 0, not frame numbers: refused frame 8 leaves 0 for 10 and 1 for
  // 20.5, and the mean (10 + 20.5) / 2 = 15.25 is written with three decimals.
  EXPECT_EQ(SideFile(), "0,10\r\n1,20.5\r\n\r\n2\r\n15.250\r\n");

  // Every run replaces it, with the mean grouped like the reports.
  UseInput("b.csv", CosFileOfDifferences({1234}));
  Run(1);
  // The second run overwrites the side file rather than appending, and 1234 takes the blank
  // separator: 1 234.000.
  EXPECT_EQ(SideFile(), "0,1234\r\n\r\n1\r\n1 234.000\r\n");
}

TEST_F(OccultedSignal, SideFileWritesEveryDifferenceInItsGeneralForm) {
  struct TCase {
    std::string Signal, Background;
    double Difference;
  };
  const TCase Cases[] = {
      {"87877", "44718", 43159},
      {"-0", "0", -0.0},
      {"0", "0", 0},
      {"999999999999999", "0", 999999999999999},
      {"1e15", "0", 1e15},
      {"-1e15", "0", -1e15},
      {"100.25", "0.125", 100.125},
      {"0.000001", "0", 0.000001},
      {"inf", "0", INFINITY},
      {"-INF", "0", -INFINITY},
  };
  std::string Text(kOneObjectHeader);
  std::string Expected;
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    Text += CosRow(7 + static_cast<int>(I), Cases[I].Signal, Cases[I].Background);
    // Indexes run 0 to 9 in row order; the expected text uses GeneralNumber itself, so the check
    // below pins its forms on their own.
    Expected += std::to_string(I) + "," + GeneralNumber(Cases[I].Difference) + "\r\n";
  }
  UseInput("forms.csv", Text);
  ReadSignalDifferences(State, Module);
  // The ten differences include Inf and -Inf, whose sum is NaN, so the mean line reads Nan.
  EXPECT_EQ(SideFile(), Expected + "\r\n10\r\nNan\r\n");
  // Fixes the general form: -0 keeps its sign, 15 digits stay in full, 1e15 becomes 1E15 and
  // 0.000001 becomes 1E-6.
  EXPECT_EQ(Expected,
            "0,43159\r\n1,-0\r\n2,0\r\n3,999999999999999\r\n4,1E15\r\n5,-1E15\r\n"
            "6,100.125\r\n7,1E-6\r\n8,Inf\r\n9,-Inf\r\n");
}

TEST_F(OccultedSignal, WorkedExampleReportAndResultsRow) {
  UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
  // Worked figures: mean 1000; σ 50, as (2500 + 0 + 2500) / 2 = 2500; thresholds 1000 - 2·50 = 900
  // and 1000 - 3·50 = 850; occulted 10^(-1/2.5) · 1000 ≈ 398.1; drop (1000 - 398.1) / 50 ≈ 12.0;
  // Meaningful as 398.1 lies below 850.
  EXPECT_EQ(Run(1), TCheckOutcome::Completed);
  EXPECT_EQ(State.CosReport, test::WorkedExampleReport(ResultsPath()));
  EXPECT_EQ(State.ResultsFileName, ResultsPath());
  EXPECT_EQ(Module.CosInputFileName, "run1.csv");
  // The ten fields follow the report: file name, magnitude drop, valid frames, mean, σ, 2σ and 3σ
  // thresholds, occulted level, drop in σ and conclusion.
  EXPECT_EQ(ReadWholeFile(ResultsPath()),
            std::string(test::kCosResultsHeader) +
                "run1.csv,1,3,1 000.0,50.0,900.0,850.0,398.1,12.0,Meaningful\r\n");
  EXPECT_TRUE(Platform.Messages.empty());
}

TEST_F(OccultedSignal, ThousandsSeparatorShapesTheReportAndTheRow) {
  struct TCase {
    std::string Separator;
    double MagDrop;
    std::string ReportMean;
    std::string Row;
  };
  // At MagDrop 0.1 the occulted level is 10^(-0.04) · 1000 ≈ 912.0, above the 850 threshold, and
  // the drop (1000 - 912) / 50 ≈ 1.8 gives Doubtful. The report groups with a comma for a blank or
  // comma separator and not at all for an empty one.
  const TCase Cases[] = {
      {" ", 0.1, "1,000.0", "run1.csv,0.1,3,1 000.0,50.0,900.0,850.0,912.0,1.8,Doubtful"},
      {"", 1, "1000.0", "run1.csv,1,3,1000.0,50.0,900.0,850.0,398.1,12.0,Meaningful"},
      // Quoted, so that the row keeps its ten fields.
      {",", 1, "1,000.0", "run1.csv,1,3,\"1,000.0\",50.0,900.0,850.0,398.1,12.0,Meaningful"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("separator [" + Case.Separator + "]");
    State.ThousandSeparator = Case.Separator;
    // Each case starts without a results file, so its row follows a fresh header.
    std::filesystem::remove(ResultsPath());
    UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
    EXPECT_EQ(Run(Case.MagDrop), TCheckOutcome::Completed);
    EXPECT_EQ(ReportValue("ADU Mean           : "), Case.ReportMean);
    EXPECT_EQ(ReadWholeFile(ResultsPath()),
              std::string(test::kCosResultsHeader) + Case.Row + "\r\n");
  }
}

TEST_F(OccultedSignal, CommaSeparatorQuotesEveryFieldThatHoldsAComma) {
  State.ThousandSeparator = ",";
  // The name holds a comma and quotes: in the row it is quoted with its quotes doubled, like every
  // number grouped with commas. Differences -1000, 0 and 1000 give mean 0, σ 1000 and thresholds
  // -2000 and -3000.
  UseInput("a,\"b\".csv", CosFileOfDifferences({-1000, 0, 1000}));
  Run(1);
  EXPECT_EQ(ReadWholeFile(ResultsPath()),
            std::string(test::kCosResultsHeader) +
                "\"a,\"\"b\"\".csv\",1,3,0.0,\"1,000.0\",\"-2,000.0\",\"-3,000.0\",0.0,0.0,"
                "Doubtful\r\n");
}

TEST_F(OccultedSignal, AFileNameWithACommaIsQuotedWhateverTheSeparator) {
  // The name is quoted for its own comma; the numbers are not, as their separator is a blank or
  // nothing.
  for (const std::string Separator : {" ", ""}) {
    State.ThousandSeparator = Separator;
    std::filesystem::remove(ResultsPath());
    UseInput("run,1.csv", CosFileOfDifferences({950, 1000, 1050}));
    Run(1);
    EXPECT_EQ(ReadWholeFile(ResultsPath()), std::string(test::kCosResultsHeader) +
                                                "\"run,1.csv\",1,3,1" + Separator +
                                                "000.0,50.0,900.0,850.0,398.1,12.0,Meaningful\r\n");
  }
}

TEST_F(OccultedSignal, AnEmptyResultsFileGetsTheHeaderWithTheRow) {
  Folder.Write("obs/_CheckOccultSignal_Results.csv", "");  // left by a run killed after creating it
  UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
  Run(1);
  // The empty file is treated as new: the header is written before the row.
  EXPECT_EQ(ReadWholeFile(ResultsPath()),
            std::string(test::kCosResultsHeader) +
                "run1.csv,1,3,1 000.0,50.0,900.0,850.0,398.1,12.0,Meaningful\r\n");
}

TEST_F(OccultedSignal, VerdictAndEdgeFigures) {
  // The equality case below rests on these two being the same double.
  ASSERT_EQ(1000.0 - 3 * 300.0, std::pow(10.0, -2.5 / 2.5) * 1000.0);
  struct TCase {
    std::vector<int> Differences;
    double MagDrop;
    std::string Threshold3, Occulted, Drop, Conclusion;
  };
  // Across the cases, Meaningful needs the occulted level strictly below the 3σ threshold. For
  // 700, 1000, 1300 at MagDrop 2.5: σ = 300, threshold 100, occulted 10^-1 · 1000 = 100, equal, so
  // Doubtful. A lone 1000 gives σ 0, threshold 1000, occulted 398.1 below it and drop 601.9 / 0 =
  // Inf. Two equal values at MagDrop 0 give a drop of 0 / 0 = Nan.
  const TCase Cases[] = {
      {{950, 1000, 1050}, 0, "850.0", "1,000.0", "0.0", "Doubtful"},
      {{700, 1000, 1300}, 2.5, "100.0", "100.0", "3.0", "Doubtful"},  // equal: not below
      {{950, 1000, 1050}, -1, "850.0", "2,511.9", "-30.2", "Doubtful"},
      {{-1000, 0, 1000}, 1, "-3,000.0", "0.0", "0.0", "Doubtful"},
      // σ = 0: the drop takes its IEEE value and the rule still decides.
      {{1000}, 1, "1,000.0", "398.1", "Inf", "Meaningful"},
      {{-1000}, 1, "-1,000.0", "-398.1", "-Inf", "Doubtful"},
      {{1000, 1000}, 0, "1,000.0", "1,000.0", "Nan", "Doubtful"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Differences) + " " + std::to_string(Case.MagDrop));
    UseInput("v.csv", CosFileOfDifferences(Case.Differences));
    EXPECT_EQ(Run(Case.MagDrop), TCheckOutcome::Completed);
    EXPECT_EQ(ReportValue("Threshold 3σ       : "), Case.Threshold3);
    EXPECT_EQ(ReportValue("ADU occulted       : "), Case.Occulted);
    EXPECT_EQ(ReportValue("ADU drop (σ unit)  : "), Case.Drop);
    EXPECT_EQ(ReportValue("Conclusion         : "), Case.Conclusion);
  }
  EXPECT_TRUE(Platform.Messages.empty());
}

TEST_F(OccultedSignal, AnomalyRunReportsPartialResultsAndLeavesTheResultsFileAlone) {
  const std::string Existing = "an earlier results file\r\n";
  Folder.Write("obs/_CheckOccultSignal_Results.csv", Existing);
  // Both an existing results file and a remembered results name, so the run can be seen to touch
  // neither.
  State.ResultsFileName = "earlier.csv";
  UseInput("run1.csv", std::string(kOneObjectHeader) + CosRow(7, "1950", "1000") +
                           CosRow(12, "abc", "") + CosRow(8, "2000", "1000") +
                           CosRow(9, "2050", "1000"));
  EXPECT_EQ(Run(1), TCheckOutcome::Completed);
  // The anomaly report opens with RESULTS: and a colon, lists the log, then partial figures on the
  // three valid frames, with the σ label unpadded.
  EXPECT_EQ(State.CosReport, "RESULTS:\n" + kEqualLine +
                                 "\n"
                                 "Signal anomalies found. Check your CSV file.\n"
                                 "\n"
                                 "Anomalie(s) number: 1\n"
                                 "\n"
                                 "Frame 12 Signal(1)=[abc] Anomalie\n"
                                 "Frame 12 BackGround(1)=[] Anomalie\n"
                                 "\n"
                                 "\n" +
                                 kDashLine +
                                 "\n"
                                 "Partial results on valid signal frames only.\n"
                                 "\n"
                                 "Total frames number: 4\n"
                                 "Valid frames number: 3\n"
                                 "ADU Mean           : 1,000.0\n"
                                 "ADU St.Dev. (σ): 50.0\n"
                                 "Threshold 2σ       : 900.0\n"
                                 "Threshold 3σ       : 850.0\n"
                                 "ADU occulted       : 398.1\n"
                                 "ADU drop (σ unit)  : 12.0\n"
                                 "Conclusion         : Meaningful\n"
                                 "\n" +
                                 kDashLine + "\nEND.");
  EXPECT_EQ(ReadWholeFile(ResultsPath()), Existing);
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
  EXPECT_EQ(Module.CosInputFileName, "run1.csv");
  // The side file is still written from the kept differences 950, 1000 and 1050.
  EXPECT_EQ(SideFile(), "0,950\r\n1,1000\r\n2,1050\r\n\r\n3\r\n1 000.000\r\n");
}

TEST_F(OccultedSignal, NoKeptDifferenceGivesNanFiguresAndNoResultsFile) {
  // Frame 7 is refused for abc, the bare row 8 for its two missing fields: two anomalies and no
  // kept difference.
  UseInput("bad.csv", std::string(kOneObjectHeader) + CosRow(7, "abc", "1") + "8\n");
  EXPECT_EQ(Run(1), TCheckOutcome::Completed);
  EXPECT_EQ(Module.CosAnomalyCount, 2u);
  EXPECT_EQ(ReportValue("Valid frames number: "), "0");
  // This is an anomaly report, so the σ label is looked for unpadded.
  for (const char* Label :
       {"ADU Mean           : ", "ADU St.Dev. (σ): ", "Threshold 2σ       : ",
        "Threshold 3σ       : ", "ADU occulted       : ", "ADU drop (σ unit)  : "})
    EXPECT_EQ(ReportValue(Label), "Nan") << Label;
  EXPECT_EQ(ReportValue("Conclusion         : "), "Doubtful");
  // No lines, a count of 0, and the mean of no values reads Nan.
  EXPECT_EQ(SideFile(), "\r\n0\r\nNan\r\n");
  // With anomalies the results file is not even created.
  EXPECT_FALSE(std::filesystem::exists(ResultsPath()));
}

TEST_F(OccultedSignal, CleanRunsOfOneFolderShareOneResultsFile) {
  UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
  Run(1);
  UseInput("run2.csv", CosFileOfDifferences({-5}));
  Run(0.25);
  // One header, then a row per clean run in run order. Run 2: a lone -5 at MagDrop 0.25 gives
  // occulted 10^-0.1 · -5 ≈ -4.0, not below -5, so Doubtful, and a drop of about -1.03 / 0 = -Inf.
  EXPECT_EQ(ReadWholeFile(ResultsPath()),
            std::string(test::kCosResultsHeader) +
                "run1.csv,1,3,1 000.0,50.0,900.0,850.0,398.1,12.0,Meaningful\r\n"
                "run2.csv,0.25,1,-5.0,0.0,-5.0,-5.0,-4.0,-Inf,Doubtful\r\n");
  EXPECT_EQ(State.ResultsFileName, ResultsPath());
  EXPECT_EQ(Module.CosInputFileName, "run2.csv");
}

TEST_F(OccultedSignal, FailedWriteIsToldInTheReport) {
  // A folder where the results file should be: every write fails, and the user cancels.
  std::filesystem::create_directories(ResultsPath());
  State.ResultsFileName = "earlier.csv";
  UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
  Platform.AnswerRetry(1);
  // With AnswerRetry(1) the test expects two identical Retry prompts before the run ends with
  // ResultsNotSaved.
  EXPECT_EQ(Run(1), TCheckOutcome::ResultsNotSaved);

  ASSERT_EQ(Platform.Messages.size(), 2u);
  for (const auto& Message : Platform.Messages) {
    EXPECT_EQ(Message.Kind, TKind::Retry);
    EXPECT_EQ(Message.Text, "Append\nFile handling error occurred. Details: " +
                                FileErrorText(EISDIR) + "\n" + ResultsPath());
  }
  std::string Expected = test::WorkedExampleReport(ResultsPath());
  // 23 is the length of Results saved in file: with its trailing blank; the rest of the report,
  // the path after it included, is unchanged.
  Expected.replace(Expected.find("Results saved in file: "), 23, "Results NOT saved, file error: ");
  EXPECT_EQ(State.CosReport, Expected);
  // A failed write leaves the remembered results name as it was.
  EXPECT_EQ(State.ResultsFileName, "earlier.csv");
}

TEST_F(OccultedSignal, SideFileThatCannotBeWrittenEndsTheRunBeforeAnyReport) {
  std::filesystem::create_directory(Folder.Path() / "Contenu_tSmB.txt");
  State.CosReport = "earlier report";
  UseInput("run1.csv", CosFileOfDifferences({950, 1000, 1050}));
  // The side file is written before the report and the results row, so its failure throws and
  // leaves both untouched.
  EXPECT_THROW(Run(1), TNocturoError);
  EXPECT_EQ(State.CosReport, "earlier report");
  EXPECT_FALSE(std::filesystem::exists(ResultsPath()));
}

TEST_F(OccultedSignal, CountersDoNotWrapPast65535Lines) {
  // 70000 rows pass any 16-bit count. Mean: (69999 · 500 + 1500) / 70000 = 500.0142…, written
  // 500.014.
  std::vector<int> Differences(70000, 500);
  Differences.back() = 1500;
  UseInput("long.csv", CosFileOfDifferences(Differences) + CosRow(70007, "abc", "1"));
  EXPECT_EQ(Run(1), TCheckOutcome::Completed);
  EXPECT_EQ(Module.CosTotalFrames, 70001u);
  EXPECT_EQ(Module.CosValidFrames, 70000u);
  EXPECT_EQ(Module.CosAnomalyLog, "Frame 70007 Signal(1)=[abc] Anomalie\n");
  EXPECT_EQ(ReportValue("Total frames number: "), "70001");
  EXPECT_EQ(ReportValue("Valid frames number: "), "70000");
  const std::string Side = SideFile();
  // The last kept row has index 69999, then the count 70000 and the mean.
  EXPECT_NE(Side.find("\r\n69999,1500\r\n\r\n70000\r\n500.014\r\n"), std::string::npos);
}

TEST_F(OccultedSignal, RealTangraExportRunsClean) {
  const std::string Name = "20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv";
  UseInput(Name, ReadWholeFile(test::TestDataPath(Name)));
  EXPECT_EQ(Run(0.8), TCheckOutcome::Completed);
  EXPECT_EQ(Module.CosAnomalyCount, 0u);
  EXPECT_EQ(Module.CosTotalFrames, 1377u);
  EXPECT_EQ(Module.CosValidFrames, 1377u);
  EXPECT_TRUE(State.CosReport.starts_with("RESULTS\n"));
  // The clean report spells this label with a capital F, unlike the anomaly report.
  EXPECT_EQ(ReportValue("Total Frames number: "), "1377");
  EXPECT_TRUE(Platform.Messages.empty());
  const std::string Results = ReadWholeFile(ResultsPath());
  // The row opens with the input name, the magnitude drop 0.8 and the 1377 valid frames.
  EXPECT_TRUE(Results.starts_with(std::string(test::kCosResultsHeader) + Name + ",0.8,1377,"));
  // Frame 7 of the export: 87877 - 44718.
  EXPECT_TRUE(SideFile().starts_with("0,43159\r\n"));
}

TEST(BuildCosResultsPath, PutsTheResultsFileBesideTheInput) {
  struct TCase {
    std::string Input, Path, Name;
  };
  // The results file takes the input's folder, or none for a bare name, and the module keeps the
  // name as written, its case and comma included.
  const TCase Cases[] = {
      {"/obs/run1.csv", "/obs/_CheckOccultSignal_Results.csv", "run1.csv"},
      {"/a/b c/x,y.CSV", "/a/b c/_CheckOccultSignal_Results.csv", "x,y.CSV"},
      {"run1.csv", "_CheckOccultSignal_Results.csv", "run1.csv"},
  };
  for (const TCase& Case : Cases) {
    TCosModule Module;
    EXPECT_EQ(BuildCosResultsPath(Case.Input, Module), Case.Path);
    EXPECT_EQ(Module.CosInputFileName, Case.Name);
  }
}

TEST(ReportNumber, GroupsWithCommasWhateverTheBlankSeparator) {
  struct TCase {
    double Value;
    std::string Separator, Text;
  };
  // One decimal after rounding: 999.95 carries to 1,000.0 and -0.04 loses its sign as 0.0. A blank
  // or comma separator groups with commas, an empty one not at all, a dot with dots.
  const TCase Cases[] = {
      {12345.67, " ", "12,345.7"}, {999.95, " ", "1,000.0"},    {-1234.5, " ", "-1,234.5"},
      {123.4, " ", "123.4"},       {-0.04, " ", "0.0"},         {12345.67, "", "12345.7"},
      {12345.67, ",", "12,345.7"}, {12345.67, ".", "12.345.7"}, {NAN, " ", "Nan"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(ReportNumber(Case.Value, Case.Separator), Case.Text) << Case.Value;
}

}  // namespace
}  // namespace nocturo
