#include "cli/cli_runner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "cli/chart_handoff.h"
#include "cli/output_guard.h"
#include "cli/run_order.h"
#include "cli/run_summary.h"
#include "common/header_scan.h"
#include "common/messages.h"
#include "common/nocturo_error.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/results_writer.h"
#include "common/state.h"
#include "common/text_lines.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

// The caption of the window's box for a chart that could not be written.
constexpr std::string_view kChartFailureCaption = "Export Chart";

// A box the window would have shown.
struct TCliMessage {
  std::string Caption;
  std::string Text;
};

// The platform of a run without a window: boxes go to standard error and are kept for the JSON
// record; nothing is retried.
class TCliPlatform final : public IPlatform {
 public:
  explicit TCliPlatform(std::ostream& Err) : Err(Err) {}

  void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageIcon) override {
    if (!Caption.empty()) Err << Caption << '\n';
    Err << Text << '\n';
    Messages.push_back({Caption, Text});
  }
  void ShowPlainMessage(const std::string& Text) override { ShowMessageBox(Text, "", {}); }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    ShowMessageBox(Text, Caption, Icon);
    return TRetryAnswer::Cancel;
  }
  // A refused recording ends the run; the runner goes on with the next file.
  void CloseMainWindow() override {}
  std::string VersionText() const override { return std::string(kVersionText); }

  // A failure the window shows in its error box: its text alone on standard error.
  void ShowFailure(const std::string& Text) {
    Err << Text << '\n';
    Messages.push_back({"Error", Text});
  }

  std::vector<TCliMessage> Messages;

 private:
  std::ostream& Err;
};

struct TCliRequest {
  std::string Command;
  const TCheckDescriptor* Check = nullptr;  // none for info
  std::optional<std::string> Parameter;
  std::optional<std::string> Separator;
  std::vector<std::string> Files;
  unsigned Jobs = 1;  // 0: one per CPU
  bool Json = false;
  std::optional<std::string> SummaryPath;
  std::optional<std::string> ChartPath;
  int ChartWidth = 1600;
  int ChartHeight = 900;
};

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options of the three checks besides their parameter and the separator.
bool IsBatchOption(std::string_view Name) {
  return Name == "--jobs" || Name == "--json" || Name == "--summary" || Name == "--chart" ||
         Name == "--chart-size";
}

// A separator the numbers can be read with: one well-formed UTF-8 character that cannot be part
// of a number (a digit, a sign, an exponent or the decimal point would be read into the values or
// cut them) and is no control character (a line break would cut the results rows).
bool IsUsableSeparator(std::string_view Separator) {
  if (Separator.empty()) return true;
  if (!IsOneUtf8Character(Separator)) return false;
  const auto First = static_cast<unsigned char>(Separator[0]);
  if (First < 0x20 || First == 0x7F || std::isdigit(First)) return false;
  if (Separator.find_first_of("+-eE.") != std::string_view::npos) return false;
  // U+0080 to U+009F, the second set of control characters.
  const bool C1 = First == 0xC2 && static_cast<unsigned char>(Separator[1]) <= 0x9F;
  return !C1;
}

std::optional<int> WholeNumber(std::string_view Text) {
  int Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Value < 0) return std::nullopt;
  return Value;
}

void ParseChartSize(const std::string& Text, TCliRequest& Request) {
  const std::size_t Cross = Text.find('x');
  const auto Width = WholeNumber(std::string_view(Text).substr(0, Cross));
  const auto Height = Cross == std::string::npos
                          ? std::nullopt
                          : WholeNumber(std::string_view(Text).substr(Cross + 1));
  constexpr int kLargest = 16384;
  if (!Width || !Height || *Width < 1 || *Height < 1 || *Width > kLargest || *Height > kLargest)
    throw TUsageError("--chart-size takes WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1600x900)");
  Request.ChartWidth = *Width;
  Request.ChartHeight = *Height;
}

void SetOption(TCliRequest& Request, const std::string& Name, const std::string& Value) {
  if (Name == "--thousands-separator") {
    Request.Separator = Value;
  } else if (Name == "--jobs") {
    const auto Jobs = WholeNumber(Value);
    if (!Jobs) throw TUsageError("--jobs takes a whole number of parallel runs (0: one per CPU)");
    Request.Jobs = static_cast<unsigned>(*Jobs);
  } else if (Name == "--summary") {
    Request.SummaryPath = Value;
  } else if (Name == "--chart") {
    Request.ChartPath = Value;
  } else if (Name == "--chart-size") {
    ParseChartSize(Value, Request);
  } else {
    Request.Parameter = Value;
  }
}

std::string AbsolutePath(const std::string& File) {
  std::error_code Ignored;
  const auto Absolute = std::filesystem::absolute(File, Ignored);
  return Absolute.empty() ? File : Absolute.lexically_normal().string();
}

std::string OverwriteRefusal(std::string_view Option, const std::string& Path) {
  return std::string(Option) + " \"" + Path +
         "\" names a file the run reads or writes; choose another file";
}

// The summary and the chart are the runner's own outputs: neither may replace an input, a
// results or side file the runs write, or each other.
void RefuseOutputsOverRunFiles(const TCliRequest& Request) {
  if (!Request.SummaryPath && !Request.ChartPath) return;
  std::vector<std::string> Taken;
  for (const std::string& File : Request.Files) {
    Taken.push_back(File);
    for (std::string& Written : Request.Check->FilesWrittenBeforeRun(AbsolutePath(File)))
      Taken.push_back(std::move(Written));
  }
  if (Request.SummaryPath && IsSameFileAsAny(*Request.SummaryPath, Taken))
    throw TUsageError(OverwriteRefusal("--summary", *Request.SummaryPath));
  if (Request.SummaryPath) Taken.push_back(*Request.SummaryPath);
  if (Request.ChartPath && IsSameFileAsAny(*Request.ChartPath, Taken))
    throw TUsageError(OverwriteRefusal("--chart", *Request.ChartPath));
}

TCliRequest ParseArguments(const std::vector<std::string>& Arguments) {
  TCliRequest Request;
  Request.Command = Arguments.at(0);
  Request.Check = FindCheck(Request.Command);
  const std::string_view Wanted = Request.Check ? Request.Check->ParameterOption : "";
  if (!Request.Check && Request.Command != "info")
    throw TUsageError("unknown check \"" + Request.Command + "\"");

  bool OptionsEnded = false;
  for (std::size_t I = 1; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    if (!OptionsEnded && Argument == "--") {
      OptionsEnded = true;
    } else if (!OptionsEnded && Argument.starts_with("--")) {
      std::string Name = Argument;
      std::optional<std::string> Value;
      if (const std::size_t Equals = Argument.find('='); Equals != std::string::npos) {
        Name = Argument.substr(0, Equals);
        Value = Argument.substr(Equals + 1);
      }
      const bool Known = Name == "--thousands-separator" ||
                         (!Wanted.empty() && (Name == Wanted || IsBatchOption(Name)));
      if (!Known) throw TUsageError("unknown option \"" + Name + "\" for " + Request.Command);
      if (Name == "--json") {
        if (Value) throw TUsageError("option --json takes no value");
        Request.Json = true;
        continue;
      }
      if (!Value) {
        if (++I == Arguments.size()) throw TUsageError("option " + Name + " needs a value");
        Value = Arguments[I];
      }
      SetOption(Request, Name, *Value);
    } else if (Request.Files.empty() || !Wanted.empty()) {
      Request.Files.push_back(Argument);
    } else {
      throw TUsageError("unexpected argument \"" + Argument + "\"");
    }
  }
  if (Request.Files.empty()) throw TUsageError("missing FILE");
  if (!Wanted.empty() && !Request.Parameter) throw TUsageError("missing " + std::string(Wanted));
  if (Request.Check && Request.Check->Parameter == TParameterKind::LedCount &&
      *Request.Parameter != "1" && *Request.Parameter != "3")
    throw TUsageError("--leds takes 1 or 3");
  if (Request.Separator && !IsUsableSeparator(*Request.Separator))
    throw TUsageError(
        "--thousands-separator takes one character that cannot be part of a number (not a "
        "digit, '+', '-', 'e', 'E' or '.') nor a control character, or the empty text");
  if (Request.ChartPath && Request.Files.size() > 1)
    throw TUsageError("--chart draws the run of one FILE; run the files one by one for charts");
  RefuseOutputsOverRunFiles(Request);
  return Request;
}

int RunInfo(TNocturoState& State, std::ostream& Out, std::ostream& Err) {
  const TTextLines Lines = TTextLines::ReadFile(State.CsvFileName);
  State.HeaderOk = CheckTangraHeader(State, Lines);
  const std::size_t DataRows =
      Lines.size() > State.FrameNoLine + 1 ? Lines.size() - State.FrameNoLine - 1 : 0;
  Out << "recognised: " << (State.HeaderOk ? "yes" : "no") << '\n'
      << "TangraLine: " << State.TangraLine << '\n'
      << "ObjectLine: " << State.ObjectLine << '\n'
      << "FrameNoLine: " << State.FrameNoLine << '\n'
      << "NbSignals: " << State.NbSignals << '\n'
      << "data rows: " << DataRows << '\n'
      << "camera: " << (Lines.size() >= 8 ? GetCameraName(Lines) : std::string()) << '\n';
  if (State.HeaderOk) return kExitOk;
  Err << kUnknownFormatCaption << '\n' << kUnknownFormatText << '\n';
  return kExitFailed;
}

// The exit status of a run that got past the header scan.
int ExitStatusOf(const TCheckResult& Result) {
  if (Result.ParameterRefused) return kExitUsage;
  switch (Result.Outcome) {
    case TCheckOutcome::Completed:
      return kExitOk;
    case TCheckOutcome::ResultsNotSaved:
      return kExitNotSaved;
    case TCheckOutcome::ApplicationEnded:
    case TCheckOutcome::NotRun:
      break;
  }
  return kExitFailed;
}

// What one run gave: its output, its status and what the JSON record tells of it.
struct TRunRecord {
  int Exit = kExitFailed;
  std::string Out;
  std::string Err;
  std::string File;  // absolute
  std::optional<std::string> ResultsFile;
  std::vector<TCliMessage> Messages;
  TJson Summary;
  std::optional<TCheckFigure> Figure;
};

// One file through the check, as a separate run of the program would do it, with its own state,
// platform and modules. BeforeSharedFiles is handed to the occulted-signal check.
TRunRecord RunOne(const TCliRequest& Request, const std::string& File,
                  const std::string& LocaleSeparator,
                  const std::function<void()>& BeforeSharedFiles) {
  std::ostringstream Out, Err;
  TCliPlatform Platform(Err);
  TCheckModules Modules;
  Modules.Cos.BeforeSharedFiles = BeforeSharedFiles;
  // The series are kept only for a chart.
  SetKeepFigure(Modules, Request.ChartPath.has_value());
  TNocturoState State;
  State.ThousandSeparator =
      Request.Separator ? NormaliseThousandSeparator(*Request.Separator) : LocaleSeparator;
  TRunRecord Record;
  State.CsvFileName = Record.File = AbsolutePath(File);
  try {
    ApplyConfirmSettings(State);
    State.HeaderOk = CheckTangraHeader(State);
    if (!State.HeaderOk) {
      Platform.ShowMessageBox(std::string(kUnknownFormatText), std::string(kUnknownFormatCaption),
                              TMessageIcon::Error);
      Record.Exit = kExitFailed;
    } else {
      TCheckResult Result = RunCheck(*Request.Check, *Request.Parameter, State, Platform, Modules);
      Record.Exit = ExitStatusOf(Result);
      if (Result.ReportBuilt()) {
        Out << Result.Report << '\n';
        Record.Summary = SummaryJson(Result.Summary);
        Record.Figure = std::move(Result.Figure);
      }
      Record.ResultsFile = std::move(Result.ResultsFile);
    }
  } catch (const std::exception& Error) {
    Platform.ShowFailure(Error.what());
    Record.Exit = kExitFailed;
  }

  if (Request.ChartPath && Record.Figure) {
    // The timestamp results name is known only now.
    const bool OverResults =
        Record.ResultsFile && IsSameFileAsAny(*Request.ChartPath, {*Record.ResultsFile});
    const std::string Failure =
        OverResults ? "nocturo-cli: " + OverwriteRefusal("--chart", *Request.ChartPath)
                    : WriteRunChart(*Request.Check, *Record.Figure, *Request.ChartPath,
                                    Request.ChartWidth, Request.ChartHeight);
    if (!Failure.empty()) {
      Err << Failure << '\n';
      Platform.Messages.push_back({std::string(kChartFailureCaption), Failure});
      Record.Exit = std::max<int>(Record.Exit, OverResults ? kExitUsage : kExitNotSaved);
    }
  }
  Record.Figure.reset();
  Record.Out = Out.str();
  Record.Err = Err.str();
  Record.Messages = std::move(Platform.Messages);
  return Record;
}

// Runs that may write the same results file: their inputs differ at most in the case of the
// letters and in ".csv".
std::string ResultsKey(const std::string& File) {
  std::string Key = RemoveCsvFromFileName(AbsolutePath(File));
  for (char& C : Key) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Key;
}

// Runs every file of the request and hands each record to Emit in the order of the files, as
// soon as it and every earlier one are done. With several jobs the runs go in parallel, but what
// they write is what runs one after another would write: every occulted-signal run writes the
// side file of the working directory and may add to a shared results file, so it writes only once
// every earlier run has ended; a run of the other checks that may write the results file of an
// earlier run waits for that run.
void RunAll(const TCliRequest& Request, const std::string& LocaleSeparator,
            const std::function<void(std::size_t, TRunRecord&)>& Emit) {
  const std::size_t Count = Request.Files.size();
  std::size_t Jobs =
      Request.Jobs == 0 ? std::max(1U, std::thread::hardware_concurrency()) : Request.Jobs;
  Jobs = std::min(Jobs, Count);
  if (Jobs <= 1) {
    for (std::size_t I = 0; I < Count; ++I) {
      TRunRecord Record = RunOne(Request, Request.Files[I], LocaleSeparator, {});
      Emit(I, Record);
    }
    return;
  }

  const bool SharedFiles = Request.Check->ResultsFile == TResultsFileKind::Cumulative;
  std::vector<std::optional<std::size_t>> SameResults(Count);
  if (!SharedFiles) {
    std::unordered_map<std::string, std::size_t> Latest;
    for (std::size_t I = 0; I < Count; ++I) {
      const auto [Found, New] = Latest.try_emplace(ResultsKey(Request.Files[I]), I);
      if (!New) SameResults[I] = std::exchange(Found->second, I);
    }
  }

  TRunOrder Order(Count);
  std::vector<TRunRecord> Records(Count);
  std::atomic<std::size_t> Next = 0;
  const auto Worker = [&] {
    for (std::size_t I; (I = Next++) < Count;) {
      std::function<void()> BeforeSharedFiles;
      if (SharedFiles) BeforeSharedFiles = [&Order, I] { Order.WaitForAllBefore(I); };
      if (SameResults[I]) Order.WaitFor(*SameResults[I]);
      try {
        Records[I] = RunOne(Request, Request.Files[I], LocaleSeparator, BeforeSharedFiles);
      } catch (...) {
        // Only running out of memory gets here; the run ends like any failed run.
        Records[I].Exit = kExitFailed;
        Records[I].File = Request.Files[I];
      }
      Order.Finished(I);
    }
  };
  std::vector<std::jthread> Threads;
  for (std::size_t T = 0; T < Jobs; ++T) Threads.emplace_back(Worker);
  for (std::size_t I = 0; I < Count; ++I) {
    Order.WaitFor(I);
    Emit(I, Records[I]);
    Records[I] = TRunRecord();
  }
}

// A path as a JSON field Name; a path that is not UTF-8 (its stray bytes are shown as U+FFFD)
// also gets Name + "_base64" with its exact bytes, so that two such names stay apart.
void AddPath(TJson& Line, const std::string& Name, const std::optional<std::string>& Path) {
  Line[Name] = Path ? TJson(*Path) : TJson(nullptr);
  if (Path && !IsValidUtf8(*Path)) Line[Name + "_base64"] = Base64(*Path);
}

std::string JsonLine(const TCliRequest& Request, const TRunRecord& Record) {
  TJson Messages = TJson::array();
  for (const TCliMessage& Message : Record.Messages)
    Messages.push_back({{"caption", Message.Caption}, {"text", Message.Text}});
  TJson Line = TJson::object();
  AddPath(Line, "file", Record.File);
  Line["check"] = Request.Check->Command;
  Line["exit_status"] = Record.Exit;
  AddPath(Line, "results_file", Record.ResultsFile);
  Line["messages"] = std::move(Messages);
  Line["summary"] = Record.Summary;
  return Line.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::string SummaryTableRow(const std::vector<std::string>& Fields) {
  std::string Row;
  for (const std::string& Field : Fields) {
    if (!Row.empty()) Row += ',';
    Row += CsvField(Field);
  }
  return Row + "\r\n";
}

// Writes the summary table; the message to show when it could not be written.
std::optional<std::string> WriteSummaryTable(const std::string& Path, const std::string& Table) {
  const auto Error = WriteFileAtomically(AbsolutePath(Path), Table);
  if (!Error) return std::nullopt;
  return "nocturo-cli: cannot write the summary \"" + Path + "\": " + *Error;
}

int RunChecks(const TCliRequest& Request, const std::string& LocaleSeparator, std::ostream& Out,
              std::ostream& Err) {
  const bool Several = Request.Files.size() > 1;
  const std::vector<std::string> Columns = SummaryColumns(Request.Check->Kind);
  std::string Table;
  if (Request.SummaryPath) {
    std::vector<std::string> Header = {"file", "exit_status", "results_file"};
    Header.insert(Header.end(), Columns.begin(), Columns.end());
    Table = SummaryTableRow(Header);
  }

  int Exit = kExitOk;
  std::vector<std::string> ResultsFiles;  // the summary must not replace one
  RunAll(Request, LocaleSeparator, [&](std::size_t I, TRunRecord& Record) {
    const std::string& File = Request.Files[I];
    if (Request.Json) {
      Out << JsonLine(Request, Record) << '\n';
    } else if (Several) {
      Out << "==> " << File << " <==\n" << Record.Out << '\n';
    } else {
      Out << Record.Out;
    }
    Out.flush();
    if (!Record.Err.empty()) {
      if (Several) Err << "==> " << File << " <==\n";
      Err << Record.Err;
    }
    Exit = std::max(Exit, Record.Exit);
    if (Record.ResultsFile) ResultsFiles.push_back(*Record.ResultsFile);
    if (Request.SummaryPath) {
      std::vector<std::string> Row = {Record.File, std::to_string(Record.Exit),
                                      Record.ResultsFile.value_or("")};
      for (const std::string& Column : Columns) Row.push_back(SummaryCell(Record.Summary, Column));
      Table += SummaryTableRow(Row);
    }
  });

  if (Request.SummaryPath) {
    if (IsSameFileAsAny(*Request.SummaryPath, ResultsFiles)) {
      Err << "nocturo-cli: " << OverwriteRefusal("--summary", *Request.SummaryPath) << '\n';
      Exit = std::max<int>(Exit, kExitUsage);
    } else if (const auto Failure = WriteSummaryTable(*Request.SummaryPath, Table)) {
      Err << *Failure << '\n';
      Exit = std::max<int>(Exit, kExitNotSaved);
    }
  }
  return Exit;
}

}  // namespace

std::string CliUsage() {
  return "Usage:\n"
         "  nocturo-cli occulted-signal   --mag-drop TEXT   [OPTION]... FILE...\n"
         "  nocturo-cli timestamps        --exposure TEXT   [OPTION]... FILE...\n"
         "  nocturo-cli acquisition-delay --leds N          [OPTION]... FILE...\n"
         "  nocturo-cli info [--thousands-separator SEP] FILE\n"
         "  nocturo-cli --help | --version\n"
         "\n"
         "Runs one check of Tangra CSV exports (\"TextValue - [HH:mm:ss.fff] Excel Friendly\"),\n"
         "prints its report and writes its results file beside each FILE, as the window does.\n"
         "With several FILEs each report is preceded by a line \"==> FILE <==\" and followed by\n"
         "an empty line; one file's failure does not stop the others.\n"
         "\n"
         "  --mag-drop TEXT   predicted magnitude drop, a decimal number with '.' (e.g. 0.8)\n"
         "  --exposure TEXT   exposure duration in milliseconds, an integer (e.g. 40)\n"
         "  --leds N          number of LED signals: 1 or 3\n"
         "  --thousands-separator SEP\n"
         "                    the regional thousands separator to use instead of the locale's:\n"
         "                    one character that cannot be part of a number (not a digit,\n"
         "                    '+', '-', 'e', 'E' or '.') nor a control character, or \"\"\n"
         "                    for none\n"
         "  --jobs N          run N files at a time (default 1; 0: one per CPU); the output and\n"
         "                    the files written are those of runs one after another\n"
         "  --json            print one JSON object per FILE and line instead of the reports\n"
         "  --summary CSV     also write a table of the main figures, one row per FILE\n"
         "  --chart PATH      draw the run's chart into PATH (.png, .pdf or .svg); one FILE only\n"
         "  --chart-size WIDTHxHEIGHT\n"
         "                    the chart's size in pixels (default 1600x900)\n"
         "  --                every later argument is a FILE\n"
         "\n"
         "info prints what the header scan records: recognised, TangraLine, ObjectLine,\n"
         "FrameNoLine, NbSignals, data rows and camera.\n"
         "\n"
         "Exit status (with several FILEs, the highest of their runs): 0 report printed;\n"
         "1 input refused or run failed; 2 usage error; 3 results file, summary, chart or the\n"
         "output itself not written.\n";
}

int RunNocturoCli(const std::vector<std::string>& Arguments, const std::string& LocaleSeparator,
                  std::ostream& Out, std::ostream& Err) {
  if (Arguments.empty()) {
    Err << CliUsage();
    return kExitUsage;
  }
  if (Arguments[0] == "--help" || Arguments[0] == "-h") {
    Out << CliUsage();
    return kExitOk;
  }
  if (Arguments[0] == "--version") {
    Out << kVersionText << '\n';
    return kExitOk;
  }

  TCliRequest Request;
  try {
    Request = ParseArguments(Arguments);
  } catch (const TUsageError& Error) {
    Err << "nocturo-cli: " << Error.what() << "\n\n" << CliUsage();
    return kExitUsage;
  }
  if (Request.Check) return RunChecks(Request, LocaleSeparator, Out, Err);

  TNocturoState State;
  State.ThousandSeparator =
      Request.Separator ? NormaliseThousandSeparator(*Request.Separator) : LocaleSeparator;
  try {
    State.CsvFileName = AbsolutePath(Request.Files.front());
    ApplyConfirmSettings(State);
    return RunInfo(State, Out, Err);
  } catch (const std::exception& Error) {
    Err << Error.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace nocturo
