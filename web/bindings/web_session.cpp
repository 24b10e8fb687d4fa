/*
 * Turns the page worker's JSON requests into calls on the core and the core's results back into
 * JSON answers. PageInfo is built from the check list and constants alone, before any file.
 * ScanRecording and RunRequest each build a fresh state from the request, apply the confirm
 * settings and check the header; RunRequest then runs the check through RunScanned. RunRequest
 * gathers every box its web platform kept into the answer's messages. The only thing passed
 * between calls here is the caller's Series, which RunRequest clears first.
 */
#include "web/bindings/web_session.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "checks/detectability/detectability_errors.h"
#include "checks/detectability/detectability_request.h"
#include "common/header_scan.h"
#include "common/messages.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/text_lines.h"
#include "web/bindings/web_charts.h"
#include "web/bindings/web_platform.h"

namespace nocturo::web {

namespace {

constexpr std::string_view kFailureCaption = "Error";
constexpr std::string_view kSeparatorRefusal =
    "The thousands separator takes one character that cannot be part of a number (not a digit, "
    "'+', '-', 'e' or 'E') nor a control character, or nothing.";

// None, and any value the switch does not list, falls through to "none".
std::string_view IconName(TMessageIcon Icon) {
  switch (Icon) {
    case TMessageIcon::Warning:
      return "warning";
    case TMessageIcon::Error:
      return "error";
    case TMessageIcon::None:
      break;
  }
  return "none";
}

// Keeps the boxes in the order they were shown; an empty list gives an empty array.
TJson BoxesJson(const std::vector<TWebBox>& Boxes) {
  TJson List = TJson::array();
  for (const TWebBox& Box : Boxes)
    List.push_back({{"caption", Box.Caption}, {"text", Box.Text}, {"icon", IconName(Box.Icon)}});
  return List;
}

// NotRun and any unlisted value give "not-run", the same text RunRequest's answer starts with.
std::string_view OutcomeName(TCheckOutcome Outcome) {
  switch (Outcome) {
    case TCheckOutcome::Completed:
      return "completed";
    case TCheckOutcome::ResultsNotSaved:
      return "results-not-saved";
    case TCheckOutcome::ApplicationEnded:
      return "ended";
    case TCheckOutcome::NotRun:
      break;
  }
  return "not-run";
}

// A missing name or a non-string value gives Default, so {"file": 3} reads "file" as empty rather
// than throwing.
std::string TextOr(const TJson& Object, const char* Name, std::string Default = {}) {
  const auto Found = Object.find(Name);
  return Found != Object.end() && Found->is_string() ? Found->get<std::string>() : Default;
}

// An empty box leaves the setting at its default, as an option left out of the runner's command.
std::optional<std::string> SettingText(const TJson& Settings, const char* Name) {
  // Trims spaces and tabs at both ends: "  12 \t" gives First 2, the erase leaves "  12", and the
  // result is "12"; all-blank text gives nullopt.
  std::string Text = TextOr(Settings, Name);
  const auto First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return std::nullopt;
  Text.erase(Text.find_last_not_of(" \t") + 1);
  return Text.substr(First);
}

TDetRequestText DetRequestText(const TJson& Request) {
  const auto Found = Request.find("detectability");
  // A request without "detectability" reads every setting as empty, so each keeps its default.
  const TJson Settings = Found != Request.end() ? *Found : TJson::object();
  TDetRequestText Text;
  Text.Duration = SettingText(Settings, "duration");
  Text.Baseline = SettingText(Settings, "baseline");
  Text.FalseAlarm = SettingText(Settings, "falseAlarm");
  Text.Trials = SettingText(Settings, "trials");
  Text.Seed = SettingText(Settings, "seed");
  return Text;
}

// The state of a run on File, as the runner makes it for one file.
TNocturoState StateFor(const TJson& Request) {
  TNocturoState State;
  State.ThousandSeparator = NormaliseThousandSeparator(TextOr(Request, "separator"));
  State.CsvFileName = TextOr(Request, "file");
  if (const auto Objects = Request.find("objects"); Objects != Request.end())
    for (const auto& Name : *Objects)
      State.Source.RequestedNames.push_back(Name.get<std::string>());
  return State;
}

// The run after a recognised header scan: the window's Next, the runner's check.
void RunScanned(const TCheckDescriptor& Check, const TJson& Request, TNocturoState& State,
                TWebPlatform& Platform, TCheckModules& Modules, TSeriesStore& Series,
                TJson& Answer) {
  // The report is set only when built, and the chart only when there is both a report and a
  // figure; warnings are always set.
  TCheckResult Result = RunCheck(Check, TextOr(Request, "parameter"), State, Platform, Modules);
  Answer["outcome"] = OutcomeName(Result.Outcome);
  Answer["parameterRefused"] = Result.ParameterRefused;
  if (Result.ReportBuilt()) Answer["report"] = Result.Report;
  if (Result.ResultsFile) Answer["resultsFile"] = *Result.ResultsFile;
  Answer["warnings"] = Result.Warnings;
  if (Result.ReportBuilt() && Result.Figure)
    Answer["chart"] = ChartJson(Check, *Result.Figure, Series);
}

}  // namespace

TJson PageInfo() {
  TJson Checks = TJson::array();
  // Roles are asked for 1 and 3 LEDs, and a count for which ObjectRoles gives nothing is left out,
  // so the keys are a subset of "1" and "3".
  for (const TCheckDescriptor& Check : AllRuns()) {
    TJson Roles = TJson::object();
    for (const int Leds : {1, 3})
      if (const auto Named = ObjectRoles(Check.Kind, Leds)) Roles[std::to_string(Leds)] = *Named;
    Checks.push_back({{"command", Check.Command},
                      {"title", Check.Title},
                      {"prompt", Check.ParameterPrompt},
                      {"help", Check.HelpDocument},
                      {"roles", Roles}});
  }
  // The detectability defaults go out as text made by the core's number forms, not as JSON
  // numbers.
  return {{"version", kVersionText},
          {"checks", Checks},
          {"maxFileBytes", TTextLines::kMaxFileBytes},
          {"noFile", {{"caption", kNoFileCaption}, {"text", kNoFileText}, {"icon", "error"}}},
          {"detectability",
           {{"falseAlarm", GeneralNumber(kDetDefaultFalseAlarm)},
            {"trials", DecimalText(std::uint64_t{kDetDefaultTrials})},
            {"seed", DecimalText(std::uint64_t{kDetDefaultSeed})}}}};
}

TJson ScanRecording(const TJson& Request) {
  TJson Answer = {{"recognised", false}, {"messages", TJson::array()}};
  TNocturoState State = StateFor(Request);
  try {
    // A missing size reads as 0 and passes; a larger one is refused before the confirm settings
    // are applied or the header is checked.
    const std::uint64_t Size = Request.value("size", std::uint64_t{0});
    if (Size > TTextLines::kMaxFileBytes)
      throw TNocturoError(TTextLines::TooLargeText(State.CsvFileName, Size));
    ApplyConfirmSettings(State);
    // An unrecognised header gives one error box and recognised false, with no "failure" key.
    if (!CheckTangraHeader(State)) {
      Answer["messages"] = BoxesJson({{std::string(kUnknownFormatCaption),
                                       std::string(kUnknownFormatText), TMessageIcon::Error}});
      return Answer;
    }
  } catch (const std::exception& Failure) {
    // Any exception in the scan becomes the failure text, with recognised false and no messages.
    Answer["failure"] = Failure.what();
    return Answer;
  }
  Answer["recognised"] = true;
  Answer["pymovie"] = State.Source.IsPyMovie();
  TJson Apertures = TJson::array();
  for (const TSourceAperture& Aperture : State.Source.Apertures)
    Apertures.push_back({{"name", Aperture.Name}, {"white", Aperture.White}});
  Answer["apertures"] = Apertures;
  Answer["signals"] = State.NbSignals;
  return Answer;
}

TJson RunRequest(const TJson& Request, TSeriesStore& Series,
                 const std::function<void(double)>& Progress) {
  // Cleared first, so a run that fails or builds no chart leaves no series from an earlier run.
  Series.clear();
  TJson Answer = {{"outcome", "not-run"}, {"parameterRefused", false}};
  TWebPlatform Platform;
  const TCheckDescriptor* Check = FindRun(TextOr(Request, "check"));
  const std::string Separator = TextOr(Request, "separator");
  try {
    if (!Check) throw TNocturoError("No such check: " + TextOr(Request, "check"));
    if (!IsUsableSeparator(Separator)) throw TNocturoError(std::string(kSeparatorRefusal));
    TCheckModules Modules;
    // One thread: the worker is the page's; its trials run one batch after another.
    Modules.Det.Threads = 1;
    // Detectability's trials report their share done through this callback.
    Modules.Det.Control.Progress = Progress;
    if (Check->Kind == TCheckKind::Detectability) {
      try {
        // A refused setting is answered alone only if it is the duration or the parameter parses
        // as a decimal. Otherwise the error is dropped and the run goes on with the request as
        // constructed, so a bad parameter is reported before a later bad setting.
        Modules.Det.Request = ReadDetRequest(DetRequestText(Request));
      } catch (const TDetSettingError& Refused) {
        // The magnitude drop stands second among the settings, under the duration.
        if (Refused.Setting == "--duration" ||
            DecimalParse(TextOr(Request, "parameter"), NormaliseThousandSeparator(Separator))) {
          Answer["setting"] = {{"name", Refused.Setting}, {"expected", Refused.Expected}};
          Answer["messages"] = TJson::array();
          // This return leaves outcome "not-run" and sets no "ended".
          return Answer;
        }
      }
    }
    TNocturoState State = StateFor(Request);
    ApplyConfirmSettings(State);
    // The header is checked again because this request's state is new; HeaderOk is stored for
    // RunCheck.
    State.HeaderOk = CheckTangraHeader(State);
    if (!State.HeaderOk) {
      Platform.ShowMessageBox(std::string(kUnknownFormatText), std::string(kUnknownFormatCaption),
                              TMessageIcon::Error);
      Answer["outcome"] = "unknown-format";
    } else {
      RunScanned(*Check, Request, State, Platform, Modules, Series, Answer);
    }
  } catch (const std::exception& Failure) {
    // Every failure, including an unknown check or a refused separator, becomes an error box
    // placed after any boxes already shown, with outcome "failed".
    Platform.ShowMessageBox(Failure.what(), std::string(kFailureCaption), TMessageIcon::Error);
    Answer["outcome"] = "failed";
  }
  Answer["messages"] = BoxesJson(Platform.Boxes);
  Answer["ended"] = Platform.Ended;
  return Answer;
}

}  // namespace nocturo::web
