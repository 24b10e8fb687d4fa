// Several files through nocturo-cli: in order and in parallel, as JSON Lines and as a summary
// table, and many programs adding to one cumulative results file at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "tests/acquisition_delay/led_recordings.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace nocturo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadWholeFile;
using test::RunCli;
using test::TCliRun;

// A one-object recording of Rows rows 40 ms apart. Every 50th interval is 80 ms (a dropped
// frame) and every 7th is 8 ms late (jitter); with Anomaly one signal is not a number.
std::string Recording(int Rows, int Seed, bool Anomaly = false) {
  // Each row appends frame number, Tangra time, signal and a fixed 1000 after the shared
  // one-object header, and ends with a plain LF.
  std::string Text(test::kOneObjectHeader);
  // The clock starts at 8 h 48 min 48.666 s in milliseconds (31,728,666). The interval is added
  // before each row is written, so the first stamp is already 40 ms past it.
  std::int64_t Ms = 8 * 3600000LL + 48 * 60000 + 48666;
  for (int Row = 0; Row < Rows; ++Row) {
    // The 80 ms test comes first, so it wins when both apply. Row 6 gets 48 and row 49 gets 80,
    // and row 349 (349 % 7 == 6) still gets 80 rather than 48.
    Ms += Row % 50 == 49 ? 80 : Row % 7 == 6 ? 48 : 40;
    // Signals stay within 3000 to 3210 and vary with Seed, so recordings of equal length still
    // differ; row 0 is 3000 for every seed. With Row up to 39,999 and Seed up to 32, the product
    // stays far inside int.
    const int Signal = 3000 + (Row * Seed * 37) % 211;
    // Frame numbers start at 7. With Anomaly, the middle row carries the text x instead of a
    // number; for 200 rows that is row 100.
    Text += std::to_string(Row + 7) + "," + test::TangraTime(Ms) + "," +
            (Anomaly && Row == Rows / 2 ? "x" : std::to_string(Signal)) + ",1000\n";
  }
  return Text;
}

// Frames 1 to 40, 40 ms apart, without frames 10 and 30 to 32, frame 17 stamped 60 ms early:
// four frames lost, one bad stamp.
std::string MisstampedRecording() {
  std::string Text(test::kOneObjectHeader);
  for (int Frame = 1; Frame <= 40; ++Frame) {
    // Skipping frames 10, 30, 31 and 32 leaves 36 rows and four gaps in the numbering.
    if (Frame == 10 || (Frame >= 30 && Frame <= 32)) continue;
    // Frame 17 lands at 620 ms past the 8 h mark instead of 680. That is 20 ms before frame 16 at
    // 640, so its stamp steps backwards.
    const std::int64_t Ms = 8 * 3600000LL + Frame * 40 - (Frame == 17 ? 60 : 0);
    Text += std::to_string(Frame) + "," + test::TangraTime(Ms) + ",3000,1000\n";
  }
  return Text;
}

std::string LedFile(std::vector<test::TLed> Leds) {
  // Only the LEDs are set; every other field of the spec keeps its default.
  test::TLedRecordingSpec Spec;
  Spec.Leds = std::move(Leds);
  return test::LedRecording(Spec);
}

// One command line for the batch tests: Arguments come first, then Files in the given order,
// repeats and unreadable files included.
struct TBatchCase {
  std::vector<std::string> Arguments;  // the check and its parameter
  std::vector<std::string> Files;
};

// Runs happen in the temporary folder, which is also the working directory: every file any run
// writes lands in it.
class NocturoCliBatch : public ::testing::Test {
 protected:
  NocturoCliBatch() {
    // The first file is the slowest, so parallel runs end out of order.
    Input("big.csv", Recording(40000, 1));
    Input("a.csv", Recording(300, 2));
    Input("b.csv", Recording(500, 3));
    Input("anomalies.csv", Recording(200, 4, true));
    Input("stamps.csv", MisstampedRecording());
    // The header is not the one-object format, which provokes the Unknown Format message checked
    // later.
    Input("other.csv", "Date,Value\n1,2\n");
    Input("empty.csv", "");
    Input("led1.csv", LedFile({{12}}));
    Input("led2.csv", LedFile({{17}}));
    Input("led3.csv", LedFile({{9}, {15}, {21}}));
    // A directory with a CSV name. It is added to Inputs by hand because Input would write a file,
    // and Written must skip it.
    fs::create_directory(Folder.Path() / "folder.csv");
    Inputs.insert("folder.csv");
  }

  // Recording the name keeps the file out of Written, so only what the CLI produced is compared.
  void Input(const std::string& Name, const std::string& Text) {
    Folder.Write(Name, Text);
    Inputs.insert(Name);
  }

  // Every file in the folder that is not an input, with its content.
  std::map<std::string, std::string> Written() const {
    // The std::map is keyed and sorted by file name, so two snapshots compare equal whatever order
    // the directory iterator yields entries in.
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::directory_iterator(Folder.Path()))
      if (!Inputs.contains(Entry.path().filename().string()))
        Files[Entry.path().filename().string()] = ReadWholeFile(Entry.path());
    return Files;
  }
  // Deletes every output so that the next run starts with only the inputs present; otherwise a
  // later run's files could not be told from an earlier one's.
  void RemoveWritten() const {
    for (const auto& [Name, Content] : Written()) fs::remove(Folder.Path() / Name);
  }

  // Arguments is taken by value, so the caller's vector stays unchanged and calls can nest, as in
  // Join(Join(Case.Arguments, Jobs), Case.Files).
  static std::vector<std::string> Join(std::vector<std::string> Arguments,
                                       const std::vector<std::string>& More) {
    Arguments.insert(Arguments.end(), More.begin(), More.end());
    return Arguments;
  }

  // The single run of Arguments on File, as JSON.
  json JsonOf(const std::vector<std::string>& Arguments, const std::string& File,
              const std::string& Separator = "") {
    // Appends --json and the one file after the check's own arguments; Separator is handed to
    // RunCli unchanged.
    const TCliRun Run = RunCli(Join(Arguments, {"--json", File}), Separator);
    // The whole standard output is parsed as a single JSON value, which only holds when exactly
    // one file was given.
    return json::parse(Run.Out);
  }

  // Folder is declared before Here, so it is built first and Here can take its path. Destruction
  // runs in reverse, restoring the working directory before the folder is removed.
  test::TTempFolder Folder;
  test::TWorkingDirectory Here{Folder.Path()};
  std::set<std::string> Inputs;
};

const TBatchCase kBatchCases[] = {
    {{"occulted-signal", "--mag-drop", "1"},
     {"big.csv", "a.csv", "anomalies.csv", "other.csv", "b.csv", "missing.csv", "folder.csv",
      "empty.csv", "a.csv"}},
    {{"timestamps", "--exposure", "40"},
     {"big.csv", "a.csv", "anomalies.csv", "missing.csv", "b.csv", "a.csv", "empty.csv"}},
    {{"acquisition-delay", "--leds", "1"}, {"led1.csv", "a.csv", "led2.csv", "missing.csv"}},
};

TEST_F(NocturoCliBatch, SeveralFilesGiveWhatSeparateRunsGiveInOrderWithOrWithoutJobs) {
  for (const TBatchCase& Case : kBatchCases) {
    SCOPED_TRACE(Case.Arguments[0]);
    std::string Out, Err;
    int Exit = 0;
    for (const std::string& File : Case.Files) {
      const TCliRun Run = RunCli(Join(Case.Arguments, {File}));
      // Each separate run's output goes under a ==> name <== header followed by a blank line.
      // Error text gets the same header only when a run wrote some.
      Out += "==> " + File + " <==\n" + Run.Out + "\n";
      if (!Run.Err.empty()) Err += "==> " + File + " <==\n" + Run.Err;
      // The batch is expected to end with the largest status among the separate runs.
      Exit = std::max(Exit, Run.Exit);
    }
    EXPECT_EQ(Exit, kExitFailed);
    const auto Files = Written();
    // The separate runs' files are kept as the reference and then removed, so each batch run below
    // must write the same set anew.
    RemoveWritten();

    for (const std::vector<std::string>& Jobs :
         {std::vector<std::string>{}, {"--jobs", "1"}, {"--jobs", "3"}, {"--jobs=0"}}) {
      const TCliRun Batch = RunCli(Join(Join(Case.Arguments, Jobs), Case.Files));
      EXPECT_EQ(Batch.Out, Out) << testing::PrintToString(Jobs);
      EXPECT_EQ(Batch.Err, Err);
      EXPECT_EQ(Batch.Exit, Exit);
      EXPECT_EQ(Written(), Files);
      RemoveWritten();
    }
  }
}

// Checks every line of Lines against the schema in docs/ with the Python validator.
void ExpectValidJsonLines(const fs::path& Lines) {
  // Interpreter, validator and schema come from compile-time macros and are joined with plain
  // spaces, so none of these paths may contain a space.
  const std::string Command = std::string(NOCTURO_PYTHON) + " " + NOCTURO_JSON_VALIDATOR + " " +
                              NOCTURO_JSON_SCHEMA + " " + Lines.string();
  // std::system returns 0 when the validator succeeds; on failure the command text is printed.
  EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
}

TEST_F(NocturoCliBatch, JsonLinesFollowTheSchemaForEveryCheckAndRefusedFiles) {
  const TBatchCase Cases[] = {
      kBatchCases[0],
      kBatchCases[1],
      {{"acquisition-delay", "--leds", "3"}, {"led3.csv", "led1.csv", "a.csv", "folder.csv"}},
      {{"timestamps", "--exposure", "4o"}, {"a.csv"}},  // refused parameter, status 2
      {{"timestamps", "--exposure", "40"}, {"stamps.csv"}},
  };
  std::string AllLines;
  for (const TBatchCase& Case : Cases) {
    SCOPED_TRACE(Case.Arguments[0]);
    // Two jobs run the files in parallel, and the loop below checks that lines still come back one
    // per file, in argument order.
    const TCliRun Run = RunCli(Join(Join(Case.Arguments, {"--json", "--jobs", "2"}), Case.Files));
    AllLines += Run.Out;

    std::istringstream Stream(Run.Out);
    std::size_t Index = 0;
    for (std::string Line; std::getline(Stream, Line); ++Index) {
      const json Record = json::parse(Line);
      // This is asserted before Case.Files[Index] is read, so an extra line stops the case instead
      // of indexing past the end.
      ASSERT_LT(Index, Case.Files.size());
      // The record names the file by its full path in the temporary folder, although the argument
      // gave only its name.
      EXPECT_EQ(Record["file"], (Folder.Path() / Case.Files[Index]).string());
      // A failed or refused file carries no summary but at least one message.
      if (Record["exit_status"] != 0) {
        EXPECT_TRUE(Record["summary"].is_null()) << Line;
        EXPECT_FALSE(Record["messages"].empty()) << Line;
      }
    }
    EXPECT_EQ(Index, Case.Files.size());
  }
  const fs::path Lines = Folder.Path() / "lines.jsonl";
  // All records go into one file, so a single validator run covers every case.
  std::ofstream(Lines) << AllLines;
  ExpectValidJsonLines(Lines);
  // A refused file's record tells why.
  const json Missing = JsonOf({"timestamps", "--exposure", "40"}, "missing.csv");
  // A file that does not exist fails with kExitFailed, gets a null results file and has an Error
  // message that names it.
  EXPECT_EQ(Missing["exit_status"], kExitFailed);
  EXPECT_EQ(Missing["results_file"], nullptr);
  EXPECT_EQ(Missing["messages"][0]["caption"], "Error");
  EXPECT_NE(Missing["messages"][0]["text"].get<std::string>().find("missing.csv"),
            std::string::npos);
  const json Unknown = JsonOf({"timestamps", "--exposure", "40"}, "other.csv");
  EXPECT_EQ(Unknown["messages"][0]["caption"], "Unknown Format");
  // Frames lost from the frame numbers; the stamp that steps back is a bad stamp, its interval
  // still labelled "Dropped".
  const json Stamps = JsonOf({"timestamps", "--exposure", "40"}, "stamps.csv")["summary"];
  // The four gaps are the missing frame numbers 10 and 30 to 32, and the one bad stamp is frame
  // 17.
  EXPECT_EQ(Stamps["frames_lost"], 4);
  EXPECT_EQ(Stamps["bad_stamps"], 1);
  EXPECT_GE(Stamps["dropped_count"], 1);
  EXPECT_EQ(Stamps["dropped_frames"].size(), Stamps["dropped_count"]);
}

// Each number of the report is the report's rounding of its JSON number.
TEST_F(NocturoCliBatch, JsonFiguresGiveTheReportsTexts) {
  {
    // The same separator, a space, is used for the report, the JSON run and ReportNumber below, so
    // the texts are comparable.
    const std::vector<std::string> Check = {"occulted-signal", "--mag-drop", "0.8"};
    const std::string Report = RunCli(Join(Check, {"big.csv"}), " ").Out;
    const json Summary = JsonOf(Check, "big.csv", " ")["summary"];
    EXPECT_EQ(Summary["mag_drop"], 0.8);
    EXPECT_NE(Report.find("Total Frames number: " + Summary["total_frames"].dump() + "\n"),
              std::string::npos);
    for (const auto& [Label, Field] : {std::pair{"ADU Mean           : ", "mean"},
                                       {"ADU St.Dev. (σ)    : ", "std_dev"},
                                       {"Threshold 2σ       : ", "threshold_2sigma"},
                                       {"Threshold 3σ       : ", "threshold_3sigma"},
                                       {"ADU occulted       : ", "occulted"},
                                       {"ADU drop (σ unit)  : ", "drop_sigma"}}) {
      // The report must hold the label, then exactly the ReportNumber rounding of the JSON value,
      // then a newline.
      const std::string Line = Label + ReportNumber(Summary[Field].get<double>(), " ") + "\n";
      EXPECT_NE(Report.find(Line), std::string::npos) << Line;
    }
    EXPECT_NE(Report.find("Conclusion         : " + Summary["conclusion"].get<std::string>()),
              std::string::npos);
    // Rounding to one decimal must change the mean, which proves the JSON keeps more digits than
    // the report.
    EXPECT_NE(Summary["mean"].get<double>(), std::round(Summary["mean"].get<double>() * 10) / 10)
        << "the mean travels unrounded";
  }
  {
    const std::vector<std::string> Check = {"timestamps", "--exposure", "40"};
    const std::string Report = RunCli(Join(Check, {"b.csv"})).Out;
    const json Record = JsonOf(Check, "b.csv");
    const json& Summary = Record["summary"];
    for (const auto& [Label, Field] : {std::pair{"Mean               : ", "mean_ms"},
                                       {"Stand. Deviation   : ", "std_dev_ms"},
                                       {"Max                : ", "max_ms"},
                                       {"Min                : ", "min_ms"},
                                       {"Jitter (3σ)        : ", "jitter_3sigma_ms"}}) {
      const std::string Line = Label + FixedNumber(Summary[Field].get<double>(), 1) + "\n";
      EXPECT_NE(Report.find(Line), std::string::npos) << Line;
    }
    EXPECT_NE(Report.find("Stats frames number: " + Summary["stats_frames"].dump() + "\n"),
              std::string::npos);
    EXPECT_NE(Report.find("Dropped number     : " + Summary["dropped_count"].dump() + " ("),
              std::string::npos);
    // Every dropped row of the results file, and only those, with its ΔTime.
    const std::string Results = ReadWholeFile(Record["results_file"].get<std::string>());
    ASSERT_EQ(Summary["dropped_frames"].size(), Summary["dropped_count"].get<std::size_t>());
    // b.csv has 500 rows and thus nine 80 ms intervals, at rows 49, 99 and so on up to 449.
    EXPECT_GT(Summary["dropped_count"], 0);
    for (const json& Dropped : Summary["dropped_frames"]) {
      const std::string Start =
          Dropped["frame"].get<std::string>() + "," + Dropped["time"].get<std::string>() + ",";
      // Searching with a leading newline matches frame and time only at the start of a row.
      const std::size_t Row = Results.find("\n" + Start);
      ASSERT_NE(Row, std::string::npos) << Start;
      // Rows end in CR LF, so the line is cut at the next carriage return.
      const std::string Line = Results.substr(Row + 1, Results.find('\r', Row) - Row - 1);
      EXPECT_TRUE(Line.ends_with(",Dropped")) << Line;
      // ΔTime, written with one decimal, must stand between commas as a field of its own.
      EXPECT_NE(Line.find("," + FixedNumber(Dropped["delta_ms"].get<double>(), 1) + ","),
                std::string::npos)
          << Line;
    }
  }
  {
    const std::vector<std::string> Check = {"acquisition-delay", "--leds", "3"};
    const std::string Report = RunCli(Join(Check, {"led3.csv"})).Out;
    const json Record = JsonOf(Check, "led3.csv");
    const json& Summary = Record["summary"];
    const std::string Results = ReadWholeFile(Record["results_file"].get<std::string>());
    EXPECT_NE(Report.find("Actual exposure   = " +
                          FixedNumber(Summary["exposure_ms"].get<double>(), 2) + " ms"),
              std::string::npos);
    // led3.csv was built with three LEDs.
    ASSERT_EQ(Summary["per_led"].size(), 3U);
    for (const json& Led : Summary["per_led"]) {
      const auto Fixed = [&Led](const char* Field, int Decimals) {
        return FixedNumber(Led[Field].get<double>(), Decimals);
      };
      // The LED's row of the results file: Signal, Threshold, StartingY, Mean, StdDev, Jitter,
      // Max, Min, PPS Num.
      const std::string Row =
          Led["led"].dump() + "," + Fixed("threshold", 0) + "," + Fixed("y", 1) + "," +
          Fixed("mean_ms", 1) + "," + Fixed("std_dev_ms", 1) + "," + Fixed("jitter_ms", 1) + "," +
          Fixed("max_ms", 1) + "," + Fixed("min_ms", 1) + "," + Led["pulses"].dump() + "\r\n";
      // The whole row, including its CR LF, must appear at the start of a line of the results
      // file.
      EXPECT_NE(Results.find("\n" + Row), std::string::npos) << Row;
    }
    const json& Fit = Summary["regression"];
    for (const auto& [Label, Field] : {std::pair{"Slope     = ", "slope"},
                                       {"Intercept = ", "intercept"},
                                       {"Coeff. R² = ", "r_squared"}}) {
      // Regression figures use GeneralNumber rather than a fixed number of decimals.
      const std::string Line = Label + GeneralNumber(Fit[Field].get<double>()) + "\n";
      EXPECT_NE(Report.find(Line), std::string::npos) << Line;
    }
    // With one LED there is no regression, and the field is null.
    EXPECT_TRUE(JsonOf({"acquisition-delay", "--leds", "1"}, "led1.csv")["summary"]["regression"]
                    .is_null());
  }
}

// Splits Text into rows at each CR LF, then each row into fields at each comma, with no quoting.
// For example, a,,b gives three fields with an empty middle one.
std::vector<std::vector<std::string>> ReadCsvTable(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2) {
    // Starting with one empty field means n commas give n + 1 fields, and an empty row gives one
    // empty field.
    std::vector<std::string> Fields(1);
    for (const char C : Text.substr(Start, End - Start)) {
      if (C == ',') {
        Fields.emplace_back();
      } else {
        Fields.back() += C;
      }
    }
    Rows.push_back(Fields);
  }
  // Text after the last CR LF is never returned as a row; this check reports it.
  EXPECT_EQ(Start, Text.size()) << "every row ends with CR LF";
  return Rows;
}

TEST_F(NocturoCliBatch, SummaryTableHoldsTheJsonFiguresOfEveryFile) {
  const struct {
    std::vector<std::string> Check;
    std::string Column;  // one figure read back
  } Cases[] = {{{"timestamps", "--exposure", "40"}, "mean_ms"},
               {{"acquisition-delay", "--leds", "3"}, "led2_mean_ms"}};
  // Both checks see the same three files, one of them missing, so the table must also hold a row
  // with no summary.
  const std::vector<std::string> Files = {"led3.csv", "missing.csv", "b.csv"};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Check[0]);
    const TCliRun Run =
        RunCli(Join(Join(Case.Check, {"--json", "--summary", "table.csv", "--jobs", "2"}), Files));
    const auto Table = ReadCsvTable(ReadWholeFile(Folder.Path() / "table.csv"));
    // One header row plus one row per file, the missing file included.
    ASSERT_EQ(Table.size(), Files.size() + 1);
    const auto& Header = Table[0];
    EXPECT_EQ(std::vector<std::string>(Header.begin(), Header.begin() + 3),
              (std::vector<std::string>{"file", "exit_status", "results_file"}));
    // An absent column gives Header.end(), hence Header.size(), which fails the assert below.
    const auto Column = std::find(Header.begin(), Header.end(), Case.Column) - Header.begin();
    ASSERT_LT(Column, static_cast<std::ptrdiff_t>(Header.size()));

    // Table rows and JSON lines are read side by side, so both must follow the argument order.
    std::istringstream Lines(Run.Out);
    for (std::size_t I = 0; I < Files.size(); ++I) {
      std::string Line;
      std::getline(Lines, Line);
      const json Record = json::parse(Line);
      const auto& Row = Table[I + 1];
      ASSERT_EQ(Row.size(), Header.size());
      EXPECT_EQ(Row[0], Record["file"]);
      EXPECT_EQ(Row[1], Record["exit_status"].dump());
      EXPECT_EQ(Row[2], Record["results_file"].is_null() ? "" : Record["results_file"]);
      const std::string Cell = Row[static_cast<std::size_t>(Column)];
      if (Record["summary"].is_null()) {
        // Without a summary, every cell after the first three is empty.
        EXPECT_TRUE(std::all_of(Row.begin() + 3, Row.end(), [](auto& F) { return F.empty(); }));
        continue;
      }
      const json& Summary = Record["summary"];
      // mean_ms is a top-level figure, while led2_mean_ms comes from the second entry of per_led.
      const double Expected = Case.Column == "mean_ms"
                                  ? Summary["mean_ms"].get<double>()
                                  : Summary["per_led"][1]["mean_ms"].get<double>();
      // Exact equality after strtod demands that the table keep the full precision of the JSON
      // value.
      EXPECT_EQ(std::strtod(Cell.c_str(), nullptr), Expected) << "full precision: " << Cell;
    }
  }
}

// The chart is drawn after the report: its failure changes neither the report nor the file.
TEST_F(NocturoCliBatch, AChartThatCannotBeWrittenLeavesTheReportAndEndsWithStatus3) {
  const std::vector<std::string> Check = {"timestamps", "--exposure", "40"};
  // The plain run gives the expected report and files. They are then removed, so the charted run
  // must write them again.
  const TCliRun Plain = RunCli(Join(Check, {"a.csv"}));
  const auto Files = Written();
  RemoveWritten();
  // The chart path lies inside no-folder, which is never created, so the chart cannot be saved.
  const TCliRun Charted =
      RunCli(Join(Check, {"--chart", (Folder.Path() / "no-folder" / "a.png").string(),
                          "--chart-size", "800x600", "a.csv"}));
  EXPECT_EQ(Charted.Exit, kExitNotSaved);
  EXPECT_EQ(Charted.Out, Plain.Out);
  EXPECT_NE(Charted.Err.find("a.png"), std::string::npos) << Charted.Err;
  EXPECT_EQ(Written(), Files);
}

// Separate programs adding rows to one cumulative results file at the same moment.
TEST_F(NocturoCliBatch, ConcurrentProgramsLoseNoRowOfTheCumulativeFile) {
  // All programs start before any is waited for, so their writes to the shared file can overlap.
  constexpr int kPrograms = 32;
  std::vector<pid_t> Children;
  for (int I = 0; I < kPrograms; ++I) {
    const std::string Name = "run" + std::to_string(I) + ".csv";
    const std::string Input = Folder.Write(Name, Recording(100, I + 1));
    // Each in a folder of its own, so that only the results file is shared.
    const fs::path Here = Folder.Path() / ("wd" + std::to_string(I));
    fs::create_directory(Here);
    // fork duplicates the test process; the child only moves to its own folder, silences stdout
    // and replaces itself with the CLI.
    const pid_t Child = ::fork();
    // A failed fork returns -1 in the parent and stops the test.
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      // Every failure in the child ends with _exit and a distinct code: 120 for chdir, 122 for the
      // redirect, 121 if execl returns. The parent's status then shows which step failed, and the
      // child never continues through the test body.
      if (::chdir(Here.c_str()) != 0) ::_exit(120);
      const int Quiet = ::open("/dev/null", O_WRONLY);  // the reports are not looked at
      if (Quiet < 0 || ::dup2(Quiet, STDOUT_FILENO) < 0) ::_exit(122);
      ::execl(NOCTURO_CLI_PATH, NOCTURO_CLI_PATH, "occulted-signal", "--mag-drop", "1",
              Input.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
    Children.push_back(Child);
  }
  // Each child is reaped, and anything but a normal exit with 0 fails.
  for (const pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  }

  // The cumulative file is read from the temporary folder itself, not from any child's working
  // folder.
  const auto Table = ReadCsvTable(ReadWholeFile(Folder.Path() / "_CheckOccultSignal_Results.csv"));
  // Exactly one header and one row per program, so no row was lost or doubled.
  ASSERT_EQ(Table.size(), kPrograms + 1U);
  EXPECT_EQ(Table[0][0], "Filename");
  std::set<std::string> Names;
  for (std::size_t Row = 1; Row < Table.size(); ++Row) {
    // Ten fields per row; rows written into one another would break this count.
    EXPECT_EQ(Table[Row].size(), 10U) << Row;
    Names.insert(Table[Row][0]);
  }
  // Thirty-two distinct first-column names show that every program's row is present.
  EXPECT_EQ(Names.size(), static_cast<std::size_t>(kPrograms));
}

}  // namespace
}  // namespace nocturo
