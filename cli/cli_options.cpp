/*
 * Turns the typed arguments into a TCliRequest and builds the help texts. ParseCliArguments builds
 * a TCommandLine, one CLI11 subcommand per run plus info, splits each "--NAME=" into a name and an
 * empty value, and parses. Help and version end the parse as requests of their own, and a parse
 * error becomes a TUsageError. ReadRequest then reads the parsed subcommand's raw option results,
 * and CheckRequest applies the rules that span several options. The usage texts are put together
 * from the check descriptors and fixed blocks, aligned on kOptionColumn.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <string_view>

#include "cli/output_guard.h"
#include "common/parsers.h"
#include "common/recording_source.h"
#include "common/state.h"

namespace nocturo {

namespace {

// The options of one subcommand as CLI11 holds them; the values are read from the raw results,
// which keep an empty text as given.
struct TCommand {
  CLI::App* App = nullptr;
  const TCheckDescriptor* Check = nullptr;  // none for info
  // The check's own option, named by its descriptor's ParameterOption and required on every
  // check's subcommand.
  CLI::Option* Parameter = nullptr;
  CLI::Option* Separator = nullptr;
  CLI::Option* Jobs = nullptr;
  CLI::Option* Json = nullptr;
  CLI::Option* Summary = nullptr;
  CLI::Option* Chart = nullptr;
  CLI::Option* ChartSize = nullptr;
  CLI::Option* Objects = nullptr;
  CLI::Option* Files = nullptr;
  // A detectability run's settings beyond the magnitude drop.
  CLI::Option* Duration = nullptr;
  CLI::Option* Durations = nullptr;
  CLI::Option* Baseline = nullptr;
  CLI::Option* FalseAlarm = nullptr;
  CLI::Option* Trials = nullptr;
  CLI::Option* Seed = nullptr;
  CLI::Option* FrameTime = nullptr;
};

// The value an option was last given (an option given twice takes the later value).
std::optional<std::string> ValueOf(const CLI::Option* Option) {
  // A null option is one this subcommand does not declare, such as info's Parameter or the
  // Duration of a check other than detectability, and reads like an option not given.
  if (Option == nullptr || Option->count() == 0) return std::nullopt;
  return Option->results().back();
}

std::string_view ParameterValueName(const TCheckDescriptor& Check) {
  // Only the LED-count parameter shows as a number in the help; every other parameter shows TEXT.
  return Check.Parameter == TParameterKind::LedCount ? "N" : "TEXT";
}

CLI::Option* AddValueOption(CLI::App& Command, std::string_view Name, std::string_view ValueName) {
  // TakeLast matches ValueOf, so a repeated option is not a parse error.
  return Command.add_option(std::string(Name))
      ->type_name(std::string(ValueName))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// One or more arguments.
CLI::Option* AddFiles(CLI::App& Command, const std::string& Name) {
  return Command.add_option(Name)->expected(1, -1)->allow_extra_args();
}

void DeclareDetectability(CLI::App& App, TCommand& Command) {
  // Declared only on detectability's subcommand; ReadRequest tests Duration for null to know
  // whether to read any of them.
  Command.Duration = AddValueOption(App, "--duration", "SECONDS");
  Command.Durations = AddValueOption(App, "--durations", "LIST");
  Command.Baseline = AddValueOption(App, "--baseline", "FIRST-LAST[,FIRST-LAST...]");
  Command.FalseAlarm = AddValueOption(App, "--false-alarm", "RATE");
  Command.Trials = AddValueOption(App, "--trials", "N");
  Command.Seed = AddValueOption(App, "--seed", "S");
  Command.FrameTime = AddValueOption(App, "--frame-time", "MS");
}

void DeclareCheck(CLI::App& Top, const TCheckDescriptor& Check, TCommand& Command) {
  Command.Check = &Check;
  // The subcommand is named by the check's command word, so the word typed after nocturo-cli
  // chooses the check.
  CLI::App& App = *(Command.App = Top.add_subcommand(std::string(Check.Command)));
  Command.Parameter = AddValueOption(App, Check.ParameterOption, ParameterValueName(Check));
  // A missing parameter fails the parse; UsageErrorText puts any leftover arguments before that
  // message.
  Command.Parameter->required();
  Command.Separator = AddValueOption(App, "--thousands-separator", "SEP");
  Command.Jobs = AddValueOption(App, "--jobs", "N");
  // A flag: being present sets Request.Json, and a value given to it with '=' is refused by CLI11.
  Command.Json = App.add_flag("--json")->disable_flag_override();
  Command.Summary = AddValueOption(App, "--summary", "CSV");
  Command.Chart = AddValueOption(App, "--chart", "PATH");
  Command.ChartSize = AddValueOption(App, "--chart-size", "WIDTHxHEIGHT");
  if (Check.Kind == TCheckKind::Detectability) DeclareDetectability(App, Command);
  Command.Objects = AddValueOption(App, "--objects", "NAME[,NAME,NAME]");
  Command.Files = AddFiles(App, "FILE")->required();
  // CLI11 ends a subcommand at "--" once its positionals have all they need; a second one that
  // FILE always fills first keeps "--" meaning "every later argument is a FILE" after a FILE too.
  AddFiles(App, "MORE-FILES")->group("");
}

void DeclareInfo(CLI::App& Top, TCommand& Command) {
  // info keeps only the separator and a single required FILE, so Check stays null and ReadRequest
  // reads no parameter and no batch options for it.
  CLI::App& App = *(Command.App = Top.add_subcommand("info"));
  Command.Separator = AddValueOption(App, "--thousands-separator", "SEP");
  Command.Files = App.add_option("FILE")->required();
}

// The grammar: one subcommand per check and info, --help and --version.
class TCommandLine {
 public:
  TCommandLine() {
    App.name("nocturo-cli");
    App.set_help_flag("-h,--help");
    App.set_version_flag("--version", std::string(kVersionText));
    // At most one: a FILE named like a check stays a FILE.
    App.require_subcommand(0, 1);
    // Commands may reallocate as it grows; that is harmless because each TCommand holds only
    // pointers into App's subcommands and options.
    for (const TCheckDescriptor& Check : AllRuns())
      DeclareCheck(App, Check, Commands.emplace_back());
    // Every subcommand keeps its own -h and --help: its part of the program's help.
    DeclareInfo(App, Commands.emplace_back());
  }

  // Owns every subcommand and option the TCommands point into, so a TCommandLine must outlive
  // reading its request.
  CLI::App App;
  std::vector<TCommand> Commands;
};

// Whether some command has an option Name ("--name") that takes a value.
bool TakesValue(const TCommandLine& Line, const std::string& Name) {
  // Options that take a value have a type size above zero and flags have zero, so "--json=" is not
  // split and CLI11 gets it whole.
  return std::any_of(Line.Commands.begin(), Line.Commands.end(), [&Name](const TCommand& Command) {
    const CLI::Option* Option = Command.App->get_option_no_throw(Name);
    return Option != nullptr && Option->get_type_size_max() > 0;
  });
}

// "--NAME=" gives NAME the empty text, as in GNU programs; CLI11 would take the next argument as
// its value instead. Only before "--", which ends the options.
std::vector<std::string> EmptyValuesApart(const TCommandLine& Line,
                                          const std::vector<std::string>& Arguments) {
  std::vector<std::string> Split;
  bool Options = true;
  for (const std::string& Argument : Arguments) {
    // From "--" on nothing is split, not even a later "--NAME="; the "--" itself passes through.
    if (Argument == "--") Options = false;
    const std::string Name = Argument.substr(0, Argument.size() - 1);
    // Examples: "--chart=" becomes "--chart" and ""; "--chart=a=" stays whole because its name
    // part holds '='; "--=" is too short; "--json=" stays whole because --json takes no value.
    if (Options && Argument.size() > 3 && Argument.starts_with("--") && Argument.ends_with('=') &&
        Name.find('=') == std::string::npos && TakesValue(Line, Name)) {
      Split.push_back(Name);
      Split.emplace_back();
    } else {
      Split.push_back(Argument);
    }
  }
  return Split;
}

// CLI11's message, except that arguments left over are told first: a misspelt option also leaves
// the check's parameter missing, and the misspelling is what the user must see.
std::string UsageErrorText(const CLI::App& App, const CLI::ParseError& Error,
                           const std::vector<std::string>& Arguments) {
  // With no subcommand parsed, a first word that is not an option is taken as the name of a check
  // that does not exist.
  if (App.get_subcommands().empty() && !Arguments.front().starts_with('-'))
    return "unknown check \"" + Arguments.front() + "\"";
  // The argument true collects what the subcommands left over as well as the top level.
  std::vector<std::string> Left = App.remaining(true);
  std::erase(Left, "--");  // the end of the options, kept by CLI11 among the arguments left over
  if (Left.empty()) return Error.what();
  // CLI11 reads "-x" as a short option, which the runner has none of.
  const bool Dashed = std::any_of(Left.begin(), Left.end(), [](const std::string& Argument) {
    // "-x" counts, while "--x" and a lone "-" do not.
    return Argument.size() > 1 && Argument[0] == '-' && Argument[1] != '-';
  });
  std::reverse(Left.begin(), Left.end());  // CLI11's message names them from the back
  return CLI::ExtrasError(Left).what() +
         std::string(Dashed ? " (a FILE that begins with '-' goes after \"--\")" : "");
}

// Accepts only a whole text of digits that fits an int: "4" gives 4, while "", "4x", "-1", "+4"
// and a number too large for an int give nothing.
std::optional<int> WholeNumber(std::string_view Text) {
  int Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Value < 0) return std::nullopt;
  return Value;
}

void ReadBatchOptions(const TCommand& Command, TCliRequest& Request) {
  // count() counts occurrences, so giving --json twice still just sets the flag.
  Request.Json = Command.Json->count() > 0;
  Request.SummaryPath = ValueOf(Command.Summary);
  Request.ChartPath = ValueOf(Command.Chart);
  if (const auto Jobs = ValueOf(Command.Jobs)) {
    const auto Count = WholeNumber(*Jobs);
    // 0 is kept as 0, which RunAll turns into one job per core.
    if (!Count) throw TUsageError("--jobs takes a whole number of parallel runs (0: one per CPU)");
    Request.Jobs = static_cast<unsigned>(*Count);
  }
  if (const auto Size = ValueOf(Command.ChartSize)) {
    // The message's upper bound comes from the same kLargestChartSide that ParseChartSize is
    // described by; without the option the request keeps its default size.
    const auto Chart = ParseChartSize(*Size);
    if (!Chart)
      throw TUsageError("--chart-size takes WIDTHxHEIGHT in pixels, each 1 to " +
                        std::to_string(kLargestChartSide) + " (e.g. 1600x900)");
    Request.ChartSize = *Chart;
  }
}

TCliRequest RequestFor(TCliAction Action) {
  TCliRequest Request;
  Request.Action = Action;
  return Request;
}

void ReadDetectability(const TCommand& Command, TCliRequest& Request) {
  TDetRequestText Text;
  Text.Duration = ValueOf(Command.Duration);
  Text.Durations = ValueOf(Command.Durations);
  Text.Baseline = ValueOf(Command.Baseline);
  Text.FalseAlarm = ValueOf(Command.FalseAlarm);
  Text.Trials = ValueOf(Command.Trials);
  Text.Seed = ValueOf(Command.Seed);
  Text.FrameTime = ValueOf(Command.FrameTime);
  try {
    // ReadDetRequest is given every text, unset ones as nullopt; its own error is rethrown as a
    // usage error carrying the same text.
    Request.Detectability = ReadDetRequest(Text);
  } catch (const TDetSettingError& Error) {
    throw TUsageError(Error.what());
  }
}

TCliRequest ReadRequest(const TCommand& Command) {
  // A TCommand without a check is info's.
  TCliRequest Request = RequestFor(Command.Check ? TCliAction::RunCheck : TCliAction::Info);
  Request.Check = Command.Check;
  Request.Separator = ValueOf(Command.Separator);
  Request.Files = Command.Files->results();
  if (Command.Check) {
    // A value typed as "--NAME=" arrives here as the empty text and is then judged by
    // CheckRequest.
    Request.Parameter = ValueOf(Command.Parameter).value_or("");
    ReadBatchOptions(Command, Request);
  }
  if (const auto Objects = ValueOf(Command.Objects)) {
    // An empty list from SplitObjectNames is the refusal, whatever the text was.
    Request.Objects = SplitObjectNames(*Objects);
    if (Request.Objects.empty())
      throw TUsageError("--objects takes aperture names separated by ',', none of them empty");
  }
  // Only detectability's subcommand declares Duration, so the other commands never read these
  // settings.
  if (Command.Duration) ReadDetectability(Command, Request);
  return Request;
}

// The summary and the chart are the runner's own outputs: neither may replace an input, a
// results or side file the runs write, or each other.
void RefuseOutputsOverRunFiles(const TCliRequest& Request) {
  // Without a summary or a chart there is no output of the runner's own to guard.
  if (!Request.SummaryPath && !Request.ChartPath) return;
  std::vector<std::string> Taken;
  for (const std::string& File : Request.Files) {
    Taken.push_back(File);
    // Each input is listed as typed; the files its run writes are worked out from its absolute
    // path.
    for (std::string& Written : Request.Check->FilesWrittenBeforeRun(AbsolutePath(File)))
      Taken.push_back(std::move(Written));
  }
  if (Request.SummaryPath && IsSameFileAsAny(*Request.SummaryPath, Taken))
    throw TUsageError(OverwriteRefusal("--summary", *Request.SummaryPath));
  // The summary's path is added only after its own test, so a chart aimed at the summary's file is
  // refused under --chart.
  if (Request.SummaryPath) Taken.push_back(*Request.SummaryPath);
  if (Request.ChartPath && IsSameFileAsAny(*Request.ChartPath, Taken))
    throw TUsageError(OverwriteRefusal("--chart", *Request.ChartPath));
}

// As many names as the check reads apertures: the target's, or one per LED.
void CheckObjectCount(const TCliRequest& Request) {
  const std::size_t Names = Request.Objects.size();
  // Both target checks need exactly one name; kinds not named here get no count check.
  const bool Target = Request.Check->Kind == TCheckKind::OccultedSignal ||
                      Request.Check->Kind == TCheckKind::Detectability;
  if (Target && Names != 1)
    throw TUsageError("--objects takes one name for " + std::string(Request.Check->Command) +
                      ": the target's aperture");
  // Parameter is compared with "3" as text; any other value counts as one LED.
  if (Request.Check->Kind == TCheckKind::AcquisitionDelay &&
      Names != (Request.Parameter == "3" ? 3U : 1U))
    throw TUsageError("--objects takes one name per LED for acquisition-delay: " +
                      std::string(Request.Parameter == "3" ? "three names with --leds 3"
                                                           : "one name with --leds 1"));
}

// What CLI11 cannot tell: the LED count, the separator, one FILE for a chart and the outputs.
void CheckRequest(const TCliRequest& Request) {
  const TCheckDescriptor* Check = Request.Check;
  // Compared as text, so "01" or " 3" is refused even though it reads as a number.
  if (Check && Check->Parameter == TParameterKind::LedCount && Request.Parameter != "1" &&
      Request.Parameter != "3")
    throw TUsageError(std::string(Check->ParameterOption) + " takes 1 or 3");
  if (Request.Separator && !IsUsableSeparator(*Request.Separator))
    throw TUsageError(
        "--thousands-separator takes one character that cannot be part of a number (not a "
        "digit, '+', '-', 'e' or 'E') nor a control character, or the empty text");
  // Counted only when --objects was given; without it the apertures are taken in the order of
  // their columns.
  if (!Request.Objects.empty()) CheckObjectCount(Request);
  // Every run draws into the one chart path, so a chart is allowed with a single FILE only.
  if (Request.ChartPath && Request.Files.size() > 1)
    throw TUsageError("--chart draws the run of one FILE; run the files one by one for charts");
  // info has no check, no summary and no chart, so there are no outputs to guard.
  if (Check) RefuseOutputsOverRunFiles(Request);
}

// The options' texts start after this column, and so do the synopses' [OPTION].
constexpr std::size_t kOptionColumn = 18;

std::string Padded(std::string Text, std::size_t Width) {
  // Text already as wide as Width is left whole, so a long synopsis pushes what follows it to the
  // right instead of being cut.
  if (Text.size() < Width) Text.resize(Width, ' ');
  return Text;
}

std::string ParameterSynopsis(const TCheckDescriptor& Check) {
  std::string Text =
      std::string(Check.ParameterOption) + " " + std::string(ParameterValueName(Check));
  // Detectability's synopsis shows --duration beside its parameter.
  if (Check.Kind == TCheckKind::Detectability) Text += " --duration SECONDS";
  return Text;
}

// "  nocturo-cli CHECK OPTION VALUE [OPTION]... FILE..." for every check, in aligned columns.
std::string CheckSynopses() {
  // Each column is its longest entry plus one space, and the parameter column is never narrower
  // than kOptionColumn: commands of 10 and 15 characters give a command column of 16.
  std::size_t CommandWidth = 0, ParameterWidth = kOptionColumn;
  for (const TCheckDescriptor& Check : AllRuns()) {
    CommandWidth = std::max(CommandWidth, Check.Command.size() + 1);
    ParameterWidth = std::max(ParameterWidth, ParameterSynopsis(Check).size() + 1);
  }
  std::string Text;
  for (const TCheckDescriptor& Check : AllRuns())
    Text += "  nocturo-cli " + Padded(std::string(Check.Command), CommandWidth) +
            Padded(ParameterSynopsis(Check), ParameterWidth) + "[OPTION]... FILE...\n";
  return Text;
}

// The checks' parameter options with what they take; the magnitude drop is told once.
std::string ParameterOptions() {
  std::string Text;
  // Two spaces plus a pad of 18 start each usage text at column 20, the column kBatchOptions uses.
  for (const TCheckDescriptor& Check : AllChecks())
    Text += "  " + Padded(ParameterSynopsis(Check), kOptionColumn) +
            std::string(Check.ParameterUsage) + '\n';
  return Text;
}

}  // namespace

TCliRequest ParseCliArguments(const std::vector<std::string>& Typed) {
  TCommandLine Line;
  const std::vector<std::string> Arguments = EmptyValuesApart(Line, Typed);
  try {
    // CLI11's vector overload of parse takes the arguments last first, hence the reversal.
    Line.App.parse(std::vector<std::string>(Arguments.rbegin(), Arguments.rend()));
  } catch (const CLI::CallForHelp&) {
    TCliRequest Request = RequestFor(TCliAction::Help);
    // The subcommand being parsed when help was asked for is recorded, so that the help can be
    // that command's alone.
    if (!Line.App.get_subcommands().empty())
      Request.HelpCommand = Line.App.get_subcommands().front()->get_name();
    return Request;
  } catch (const CLI::CallForVersion&) {
    return RequestFor(TCliAction::Version);
  } catch (const CLI::ParseError& Error) {
    // Given the split arguments, so the unknown-check test sees the same words CLI11 saw.
    throw TUsageError(UsageErrorText(Line.App, Error, Arguments));
  }
  // require_subcommand(0, 1) lets at most one subcommand be parsed, so the first one found is the
  // one given.
  const auto Given = std::find_if(Line.Commands.begin(), Line.Commands.end(),
                                  [](const TCommand& Command) { return Command.App->parsed(); });
  // An empty command line parses without an error and ends up here.
  if (Given == Line.Commands.end()) throw TUsageError("missing the check or info");
  TCliRequest Request = ReadRequest(*Given);
  // Checked only after reading, because these rules span options: the LED count with --objects,
  // --chart with several FILEs, and the outputs with the inputs.
  CheckRequest(Request);
  return Request;
}

namespace {

std::string SynopsisOf(const TCheckDescriptor& Check) {
  // Not padded, unlike CheckSynopses: a single check's usage has no columns to line up.
  return "  nocturo-cli " + std::string(Check.Command) + " " + ParameterSynopsis(Check) +
         " [OPTION]... FILE...\n";
}

constexpr std::string_view kInfoSynopsis = "  nocturo-cli info [--thousands-separator SEP] FILE\n";

constexpr std::string_view kSeparatorOption =
    "  --thousands-separator SEP\n"
    "                    the regional thousands separator to use instead of the locale's:\n"
    "                    one character that cannot be part of a number (not a digit,\n"
    "                    '+', '-', 'e' or 'E') nor a control character, or \"\" for\n"
    "                    none; '.' groups as a German locale does\n";

constexpr std::string_view kBatchOptions =
    "  --jobs N          run N files at a time (default 1; 0: one per CPU); the output and\n"
    "                    the files written are those of runs one after another\n"
    "  --json            print one JSON object per FILE and line instead of the reports\n"
    "  --summary CSV     also write a table of the main figures, one row per FILE\n"
    "  --chart PATH      draw the run's chart into PATH (.png, .pdf or .svg); one FILE only\n"
    "  --chart-size WIDTHxHEIGHT\n"
    "                    the chart's size in pixels (default 1600x900)\n"
    "  --objects NAME[,NAME,NAME]\n"
    "                    the PyMovie apertures to read, by name: the target's for\n"
    "                    occulted-signal and detectability, one per LED for\n"
    "                    acquisition-delay (default: the apertures in the order of their\n"
    "                    signal- columns, as Tangra's objects 1 to 3); the report names\n"
    "                    the apertures used\n"
    "  --                every later argument is a FILE\n";

std::string DetectabilityOptions() {
  // Built when called because the trial limit and the default seed are written in from their
  // constants.
  return "detectability: could an event of the predicted duration and magnitude drop have\n"
         "stood out of the recording's correlated noise? It writes FILE_DET<version>_Results.csv.\n"
         "  --duration SECONDS  the predicted duration of the event (required)\n"
         "  --durations LIST  durations to look at, in seconds, e.g. 0.04,0.12,0.2 (default: a\n"
         "                    grid from one frame to twice the prediction)\n"
         "  --baseline FIRST-LAST[,FIRST-LAST...]\n"
         "                    the ranges of frame numbers whose noise is measured, e.g.\n"
         "                    2-155,172-240 to leave out an event or a cloud (default: all)\n"
         "  --false-alarm RATE  the share of noise-only observations above the threshold\n"
         "                    (default 0.003)\n"
         "  --trials N        simulated observations per duration (default 50000, at most\n"
         "                    " +
         std::to_string(kDetMaxTrials) +
         "); a terminal shows how far they are\n"
         "  --seed S          the seed of the random streams (default " +
         std::to_string(kDetDefaultSeed) +
         ")\n"
         "  --frame-time MS   the time of one frame (of a field in a field-mode PyMovie file),\n"
         "                    at most 3600000 (an hour), for a file without readable times\n";
}

constexpr std::string_view kInfoText =
    "info prints what the header scan records: recognised, TangraLine, ObjectLine,\n"
    "FrameNoLine, NbSignals, data rows and camera; of a PyMovie file, its format, first\n"
    "line, column line, apertures, data rows, field mode and camera.\n";

constexpr std::string_view kExitText =
    "Exit status (with several FILEs, the highest of their runs): 0 report printed;\n"
    "1 input refused or run failed; 2 usage error; 3 results file, summary, chart or the\n"
    "output itself not written.\n";

constexpr std::string_view kRunsText =
    "Runs one check of Tangra CSV exports (\"TextValue - [HH:mm:ss.fff] Excel Friendly\") or\n"
    "PyMovie light-curve CSV files, prints its report and writes its results file beside\n"
    "each FILE, as the window does.\n"
    "With several FILEs each report is preceded by a line \"==> FILE <==\" and followed by\n"
    "an empty line; one file's failure does not stop the others.\n";

}  // namespace

std::string CliUsage() {
  // In order: the synopses, what the runs do, the parameter options, the separator, the batch
  // options, detectability's settings, info and the exit statuses.
  return "Usage:\n" + CheckSynopses() + std::string(kInfoSynopsis) +
         "  nocturo-cli --help | --version\n"
         "\n" +
         std::string(kRunsText) + "\n" + ParameterOptions() + std::string(kSeparatorOption) +
         std::string(kBatchOptions) + "\n" + DetectabilityOptions() + "\n" +
         std::string(kInfoText) + "\n" + std::string(kExitText);
}

std::string CommandUsage(std::string_view Command) {
  // info's help leaves out the batch options, since info declares only the separator and FILE.
  if (Command == "info")
    return "Usage:\n" + std::string(kInfoSynopsis) + "\n" + std::string(kInfoText) + "\n" +
           std::string(kSeparatorOption) + "\n" + std::string(kExitText);
  const TCheckDescriptor* Check = FindRun(Command);
  // An unknown name falls back to the whole program's usage.
  if (Check == nullptr) return CliUsage();
  std::string Text = "Usage:\n" + SynopsisOf(*Check) + "\n" + std::string(Check->Title) + ".\n" +
                     std::string(kRunsText) + "\n";
  // Detectability's parameter line is printed from occulted-signal's descriptor; every other check
  // prints its own.
  const TCheckDescriptor& Parameter =
      Check->Kind == TCheckKind::Detectability ? *FindRun("occulted-signal") : *Check;
  Text += "  " + Padded(ParameterSynopsis(Parameter), kOptionColumn) +
          std::string(Parameter.ParameterUsage) + '\n' + std::string(kSeparatorOption) +
          std::string(kBatchOptions) + "\n";
  if (Check->Kind == TCheckKind::Detectability) Text += DetectabilityOptions() + "\n";
  return Text + std::string(kExitText);
}

}  // namespace nocturo
