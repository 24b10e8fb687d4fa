// The detectability run through nocturo-cli: its report, results file and JSON record, its
// refusals, and the same bytes whatever the number of jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "checks/detectability/detectability_check.h"
#include "cli/cli_runner.h"
#include "common/state.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadWholeFile;
using test::RunCli;

// Rows frames 40 ms apart from 23:59:50 (so the times cross midnight), of a star of about 5000
// ADU over a background of 1000 with a deterministic ripple as noise; row Bad, when set, has a
// signal BadText, by default no number.
std::string LightCurve(int Rows, int Bad = -1, const std::string& BadText = "x") {
  std::string Text(test::kOneObjectHeader);
  std::int64_t Ms = 86390000;
  for (int Row = 0; Row < Rows; ++Row, Ms += 40) {
    const int Signal =
        6000 + static_cast<int>(300 * std::sin(Row * 2.1) + 200 * std::cos(Row * 0.7));
    Text += std::to_string(Row + 7) + "," + test::TangraTime(Ms % 86400000) + "," +
            (Row == Bad ? BadText : std::to_string(Signal)) + ",1000\n";
  }
  return Text;
}

// The samples of LightCurve as a PyMovie file, 20 ms apart: numbered as fields (n.00, n.50) or
// as frames. One row is one sample either way.
// With Led, an LED's aperture comes first, flashing from 100 to 4000 ADU.
std::string PyMovieSamples(int Rows, bool Fields, bool Led = false) {
  std::string Text = std::string("# PyMovie format\n#\nFrameNum,timeInfo,") +
                     (Led ? "signal-led1," : "") + "signal-target\n";
  for (int Row = 0; Row < Rows; ++Row) {
    const int Signal =
        5000 + static_cast<int>(300 * std::sin(Row * 2.1) + 200 * std::cos(Row * 0.7));
    const std::string Frame = Fields ? std::to_string(100 + Row / 2) + (Row % 2 ? ".50" : ".00")
                                     : std::to_string(100 + Row) + ".00";
    const int Ms = 20 * Row;
    char Time[32];
    std::snprintf(Time, sizeof Time, "[21:14:%02d.%03d0]", Ms / 1000, Ms % 1000);
    Text += Frame + "," + Time + "," + (Led ? (Row % 25 < 3 ? "4000.00," : "100.00,") : "") +
            std::to_string(Signal) + ".00\n";
  }
  return Text;
}

class DetectabilityCli : public ::testing::Test {
 protected:
  DetectabilityCli() : Here(Folder.Path()) {
    Folder.Write("a.csv", LightCurve(400, 17));
    Folder.Write("b.csv", LightCurve(300));
    Folder.Write("short.csv", LightCurve(12));
    // Numbers to the parsers, which the noise model cannot take: frame 67.
    Folder.Write("nan.csv", LightCurve(300, 60, "nan"));
    Folder.Write("inf.csv", LightCurve(300, 60, "-inf"));
    // Every target value empty; every timestamp the same.
    std::string Empty = test::kOneObjectHeader, Same = test::kOneObjectHeader;
    for (int Row = 0; Row < 300; ++Row) {
      Empty += std::to_string(Row + 7) + ",[08:48:48.666],,\n";
      Same += std::to_string(Row + 7) + ",[08:48:48.666]," + std::to_string(5000 + Row % 7 * 50) +
              ",1000\n";
    }
    Folder.Write("empty.csv", Empty);
    Folder.Write("same.csv", Same);
  }
  std::vector<std::string> Args(std::vector<std::string> More) const {
    std::vector<std::string> All = {"detectability", "--mag-drop", "0.3", "--duration",
                                    "0.2",           "--trials",   "2000"};
    All.insert(All.end(), More.begin(), More.end());
    return All;
  }
  fs::path Results(const std::string& Name) const {
    return Folder.Path() / (Name + "_DET" + std::string(kVersionText) + "_Results.csv");
  }
  // JSON lines that follow the runner's schema.
  void ExpectValid(const std::string& Lines) const {
    Folder.Write("lines.jsonl", Lines);
    const std::string Command = std::string(NOCTURO_PYTHON) + " " + NOCTURO_JSON_VALIDATOR + " " +
                                NOCTURO_JSON_SCHEMA + " " +
                                (Folder.Path() / "lines.jsonl").string();
    EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
  }

  test::TTempFolder Folder;
  test::TWorkingDirectory Here;
};

TEST_F(DetectabilityCli, ReportsWritesItsResultsAndReadsTheFrameTimeExactly) {
  const auto Run = RunCli(Args({"a.csv"}));
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  for (const char* Line :
       {"Input              : a.csv\n", "Frames             : 399\n",
        "Rows left out      : 1 (signal anomalies)\n", "Frame time         : 40.000 ms\n",
        "Predicted duration : 0.200 s (5.00 frames)\n", "Results saved in file: \n"})
    EXPECT_NE(Run.Out.find(Line), std::string::npos) << Line << Run.Out;
  const std::string Csv = ReadWholeFile(Results("a"));
  EXPECT_TRUE(Csv.starts_with("Duration (s),Frames,")) << Csv;
  EXPECT_NE(Csv.find("\r\nTarget object,1\r\n"), std::string::npos) << Csv;
  EXPECT_NE(Csv.find("\r\nBaseline frames,7 to 406\r\n"), std::string::npos) << Csv;
  EXPECT_NE(Run.Out.find(Results("a").string()), std::string::npos);
}

// A field-mode file simulates one sample per row: its frame time is the time of a field, and its
// answers are those of the same samples numbered as frames.
TEST_F(DetectabilityCli, TakesTheTimeOfARowInAFieldModeFile) {
  Folder.Write("fields.csv", PyMovieSamples(400, true));
  Folder.Write("frames.csv", PyMovieSamples(400, false));
  const auto Fields = RunCli(Args({"--json", "fields.csv"}));
  const auto Frames = RunCli(Args({"--json", "frames.csv"}));
  ASSERT_EQ(Fields.Exit, 0) << Fields.Err;
  ASSERT_EQ(Frames.Exit, 0) << Frames.Err;
  json FieldSummary = json::parse(Fields.Out)["summary"];
  json FrameSummary = json::parse(Frames.Out)["summary"];
  EXPECT_EQ(FieldSummary["frame_time_ms"], 20.0);
  // The frame numbers are the file's own.
  EXPECT_EQ(FieldSummary["baseline"], json::parse("[[100, 299.5]]"));
  EXPECT_EQ(FrameSummary["baseline"], json::parse("[[100, 499]]"));
  for (json* Summary : {&FieldSummary, &FrameSummary}) {
    Summary->erase("baseline");
    (*Summary)["observed"].erase("first_frame");
    (*Summary)["observed"].erase("last_frame");
  }
  EXPECT_EQ(FieldSummary, FrameSummary);

  const auto Report = RunCli(Args({"fields.csv"}));
  EXPECT_NE(Report.Out.find("Frame time         : 20.000 ms per field (each row is a field)\n"),
            std::string::npos)
      << Report.Out;
  EXPECT_NE(Report.Out.find("Predicted duration : 0.200 s (10.00 frames)\n"), std::string::npos);
}

// The target's aperture by name, as for Check Occulted Signal; every report of a PyMovie file and
// every results file names the aperture read, and the results file holds the run's settings.
TEST_F(DetectabilityCli, ReadsTheApertureNamedAndNamesItWithTheSettings) {
  Folder.Write("two.csv", PyMovieSamples(400, false, true));
  Folder.Write("target.csv", PyMovieSamples(400, false));
  const struct {
    std::vector<std::string> More;
    std::string Aperture;
  } Cases[] = {
      {{"--objects", "target", "two.csv"}, "target"},
      {{"--objects=target", "target.csv"}, "target"},
      {{"two.csv"}, "led1"},  // none named: the first aperture
  };
  const std::string Target = RunCli(Args({"--json", "target.csv"})).Out;
  for (const auto& Case : Cases) {
    const auto Run = RunCli(Args(Case.More));
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_TRUE(Run.Out.starts_with("Target aperture    : " + Case.Aperture +
                                    "\nDETECTABILITY BY EVENT DURATION\n"))
        << Run.Out;
    const std::string Name = Case.More.back().substr(0, Case.More.back().size() - 4);
    EXPECT_NE(ReadWholeFile(Results(Name))
                  .find("\r\nTarget aperture," + Case.Aperture +
                        "\r\nMagnitude drop,0.3\r\nPredicted duration (s),0.2\r\n"
                        "Baseline frames,100 to 499\r\nFalse-alarm rate,0.003\r\nTrials,2000\r\n"
                        "Seed," +
                        std::to_string(kDetDefaultSeed) + "\r\nFrame time (ms),20\r\n"),
              std::string::npos)
        << ReadWholeFile(Results(Name));
    // The figures are those of the aperture named.
    std::vector<std::string> Json = Case.More;
    Json.insert(Json.begin(), "--json");
    const json Summary = json::parse(RunCli(Args(Json)).Out)["summary"];
    EXPECT_EQ(Summary == json::parse(Target)["summary"], Case.Aperture == "target");
  }
}

TEST_F(DetectabilityCli, JsonFollowsTheSchemaAndJobsChangeNoByte) {
  const auto One = RunCli(Args({"--json", "--jobs", "1", "a.csv", "b.csv"}));
  const std::string FirstResults = ReadWholeFile(Results("a"));
  const auto Two = RunCli(Args({"--json", "--jobs", "2", "a.csv", "b.csv"}));
  ASSERT_EQ(One.Exit, 0) << One.Err;
  EXPECT_EQ(One.Out, Two.Out);
  EXPECT_EQ(ReadWholeFile(Results("a")), FirstResults);

  const json Record = json::parse(One.Out.substr(0, One.Out.find('\n')));
  EXPECT_EQ(Record["check"], "detectability");
  const json& Summary = Record["summary"];
  EXPECT_EQ(Summary["frames"], 399);
  EXPECT_EQ(Summary["frame_time_ms"], 40.0);
  EXPECT_EQ(Summary["trials"], 2000);
  EXPECT_EQ(Summary["predicted_seconds"], 0.2);
  EXPECT_GE(Summary["durations"].size(), 2U);

  EXPECT_EQ(Summary["baseline"], json::parse("[[7, 406]]"));
  EXPECT_TRUE(Summary["warnings"].is_array());
  ExpectValid(One.Out);
}

// Two ranges of frames end to end: the report lists them, the results file keeps them in one
// field, the JSON gives them as pairs of frame numbers.
TEST_F(DetectabilityCli, TakesABaselineOfSeveralRanges) {
  const auto Run = RunCli(Args({"--baseline", "7-150,170-406", "a.csv"}));
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  // Frame 24 is an anomaly, left out of the light curve.
  EXPECT_NE(Run.Out.find("\nBaseline frames    : 7 to 150, 170 to 406 (380 frames)\n"),
            std::string::npos)
      << Run.Out;
  EXPECT_NE(ReadWholeFile(Results("a")).find("\r\nBaseline frames,7 to 150; 170 to 406\r\n"),
            std::string::npos);
  const auto Json = RunCli(Args({"--json", "--baseline", "7-150,170-406", "a.csv"}));
  ASSERT_EQ(Json.Exit, 0) << Json.Err;
  const json Summary = json::parse(Json.Out)["summary"];
  EXPECT_EQ(Summary["baseline"], json::parse("[[7, 150], [170, 406]]"));
  ExpectValid(Json.Out);
  // The summary table flattens the dip's fields.
  ASSERT_EQ(RunCli(Args({"--summary", "table.csv", "a.csv"})).Exit, 0);
  const std::string Table = ReadWholeFile(Folder.Path() / "table.csv");
  const std::string Header = Table.substr(0, Table.find('\r'));
  for (const char* Column : {",predicted_probability_noise_low,predicted_probability_noise_high,",
                             ",observed_first_frame,observed_last_frame,", ",observed_p_adjusted,"})
    EXPECT_NE(Header.find(Column), std::string::npos) << Column << " in " << Header;
}

// A warning goes to standard error under its caption, as the window's box would show it, into the
// JSON record's messages and its summary, and into the report.
TEST_F(DetectabilityCli, WarnsOfAShortBaselineOnStandardError) {
  const std::string Warning =
      "The baseline is short for events this long: its 33 frames hold fewer than ten windows of "
      "the longest duration looked at";
  const auto Run = RunCli(Args({"--baseline", "7-40", "a.csv"}));
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  EXPECT_NE(Run.Err.find("Warning\n" + Warning), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Out.find("Warning            : The baseline is short for events this long"),
            std::string::npos)
      << Run.Out;
  const auto Json = RunCli(Args({"--json", "--baseline", "7-40", "a.csv"}));
  const json Record = json::parse(Json.Out);
  const json& Warnings = Record["summary"]["warnings"];
  const auto Short = std::find_if(Warnings.begin(), Warnings.end(), [&Warning](const json& Text) {
    return Text.get<std::string>().starts_with(Warning);
  });
  ASSERT_NE(Short, Warnings.end()) << Json.Out;
  EXPECT_NE(std::find(Record["messages"].begin(), Record["messages"].end(),
                      json{{"caption", "Warning"}, {"text", *Short}}),
            Record["messages"].end())
      << Json.Out;
  ExpectValid(Json.Out);
  // None on the whole light curve.
  EXPECT_EQ(RunCli(Args({"a.csv"})).Err.find("The baseline is short"), std::string::npos);
}

TEST_F(DetectabilityCli, RefusesWhatItCannotRunAndWritesNothing) {
  std::string SixtyFourDurations = "0.04";
  for (int I = 1; I < 64; ++I) SixtyFourDurations += ",0.04";
  struct TCase {
    std::vector<std::string> Arguments;
    int Exit;
    const char* Says;
  };
  const TCase Cases[] = {
      {{"detectability", "--mag-drop", "0.3", "b.csv"}, 2, "--duration takes"},
      {Args({"--duration", "-1", "b.csv"}), 2, "--duration takes"},
      {Args({"--durations", "0.1,,0.2", "b.csv"}), 2, "--durations takes"},
      {Args({"--baseline", "50", "b.csv"}), 2, "--baseline takes"},
      {Args({"--baseline", "90-20", "b.csv"}), 2, "--baseline takes"},
      {Args({"--false-alarm", "0.7", "b.csv"}), 2, "--false-alarm takes"},
      {Args({"--trials", "0", "b.csv"}), 2, "--trials takes"},
      {Args({"--seed", "x", "b.csv"}), 2, "--seed takes"},
      {Args({"--frame-time", "0", "b.csv"}), 2, "--frame-time takes"},
      {Args({"--chart", "c.png", "a.csv", "b.csv"}), 2, "--chart draws the run of one FILE"},
      {{"detectability", "--mag-drop", "0,3x", "--duration", "0.2", "b.csv"}, 2, ""},
      {Args({"--duration", "20", "b.csv"}), 1, "frames"},
      {Args({"--baseline", "5000-6000", "b.csv"}), 1, "holds none"},
      {Args({"short.csv"}), 1, "at least"},
      {Args({"--trials", "100", "b.csv"}), 1, "too few"},
      {Args({"--objects", "a,b", "b.csv"}), 2,
       "--objects takes one name for detectability: the target's aperture"},
      {Args({"--objects", "target", "b.csv"}), 1, "This file is a Tangra export"},
      {Args({"nan.csv"}), 1,
       "The baseline holds the value Nan at frame 67. Leave that frame out of the baseline"},
      {Args({"--baseline", "60-80", "inf.csv"}), 1, "the value -Inf at frame 67."},
      {Args({"empty.csv"}), 1,
       "None of the file's 300 data rows has a signal and background of object 1 that are "
       "numbers; the other 300 are empty or hold text"},
      {Args({"same.csv"}), 1,
       "The timestamps give a frame time of 0 ms (the median interval between rows; repeated "
       "timestamps give 0): give the frame time in milliseconds (--frame-time MS)."},
      {Args({"--durations", SixtyFourDurations, "b.csv"}), 2, ", at most 63 durations\n"},
      {Args({"--trials", "500001", "b.csv"}), 2,
       "--trials takes a whole number of trials from 1 to 500000"},
      {Args({"--trials", "4000000000", "b.csv"}), 2, "from 1 to 500000"},
      {Args({"--frame-time", "1e300", "b.csv"}), 2, "of at most 3600000 (an hour"},
      {Args({"--frame-time", "3600000.001", "b.csv"}), 2, "--frame-time takes"},
  };
  for (const TCase& Case : Cases) {
    const auto Run = RunCli(Case.Arguments);
    EXPECT_EQ(Run.Exit, Case.Exit) << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Run.Err;
    EXPECT_FALSE(fs::exists(Results("b")));
    EXPECT_FALSE(fs::exists(Results("short")));
    EXPECT_FALSE(fs::exists(Results("nan")));
  }
  // A baseline without that frame runs.
  EXPECT_EQ(RunCli(Args({"--baseline", "68-306", "nan.csv"})).Exit, 0);
}

// Only the ".csv" that ends the name is cut: names that differ elsewhere stay apart.
TEST(DetResultsFileName, CutsOnlyAFinalCsv) {
  const std::pair<const char*, const char*> Cases[] = {
      {"/obs/a.csv", "/obs/a_DET0.9.9.0_Results.csv"},
      {"/obs/a.CSV", "/obs/a_DET0.9.9.0_Results.csv"},
      {"/obs/a.csvx", "/obs/a.csvx_DET0.9.9.0_Results.csv"},
      {"/obs/x.csv.csv", "/obs/x.csv_DET0.9.9.0_Results.csv"},
      {"/obs.csv/run.txt", "/obs.csv/run.txt_DET0.9.9.0_Results.csv"},
  };
  for (const auto& [Input, Results] : Cases)
    EXPECT_EQ(DetResultsFileName(Input, "0.9.9.0"), Results);
}

// A terminal is shown how far the trials are, on a line cleared before the report; the output
// and standard error are those of a run without one.
TEST_F(DetectabilityCli, ShowsProgressOnATerminalOnly) {
  std::ostringstream Out, Err, Terminal;
  const int Exit = RunNocturoCli(Args({"b.csv"}), "", Out, Err, &Terminal);
  const auto Plain = RunCli(Args({"b.csv"}));
  EXPECT_EQ(Exit, Plain.Exit);
  EXPECT_EQ(Out.str(), Plain.Out);
  EXPECT_EQ(Err.str(), Plain.Err);
  const std::string Shown = Terminal.str();
  EXPECT_TRUE(Shown.starts_with("\rb.csv: ")) << Shown;
  const std::string Done = "b.csv: 100 % of the trials";
  EXPECT_TRUE(Shown.ends_with("\r" + Done + "\r" + std::string(Done.size(), ' ') + "\r"))
      << Shown;
}

TEST(MedianFrameSeconds, ReadsTheCadenceOverGapsMidnightAndUnreadableTimes) {
  const double NaN = std::nan("");
  struct TCase {
    std::vector<double> Times;
    std::vector<double> Frames;
    std::optional<double> Seconds;
  };
  const TCase Cases[] = {
      {{44047.24, 44047.28, 44047.32, 44047.36}, {1, 2, 3, 4}, 0.04},
      // A frame left out between two kept rows: the interval is per frame.
      {{44047.24, 44047.32, 44047.36}, {1, 3, 4}, 0.04},
      {{86399.96, 0.0, 0.04}, {1, 2, 3}, 0.04},
      {{44047.24, NaN, 44047.32, 44047.36, 44047.40}, {1, 2, 3, 4, 5}, 0.04},
      // An even count takes the middle two's mean.
      {{0, 0.04, 0.12, 0.2, 0.28}, {1, 2, 3, 4, 5}, 0.08},
      {{NaN, 1.0, NaN}, {1, 2, 3}, std::nullopt},
      {{1.0}, {1}, std::nullopt},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(MedianFrameSeconds(Case.Times, Case.Frames), Case.Seconds);
  // Fields, half a frame number apart: the time of a row; a field left out counts as one row.
  EXPECT_EQ(MedianFrameSeconds({0, 0.02, 0.06, 0.08}, {10, 10.5, 11.5, 12}, 0.5), 0.02);
}

}  // namespace
}  // namespace nocturo
