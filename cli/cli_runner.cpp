#include "cli_runner.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "check_modules.h"
#include "header_scan.h"
#include "messages.h"
#include "nocturo_error.h"
#include "parsers.h"
#include "state.h"
#include "text_lines.h"
#include "time_utils.h"

namespace nocturo {

namespace {

// The platform of a run without a window: boxes go to standard error, nothing is retried.
class TCliPlatform final : public IPlatform {
 public:
  explicit TCliPlatform(std::ostream& Err) : Err(Err) {}

  void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageIcon) override {
    if (!Caption.empty()) Err << Caption << '\n';
    Err << Text << '\n';
  }
  void ShowPlainMessage(const std::string& Text) override { Err << Text << '\n'; }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    ShowMessageBox(Text, Caption, Icon);
    return TRetryAnswer::Cancel;
  }
  void CloseMainWindow() override { WindowClosed = true; }
  void SetResultsText(const std::string& Text) override { ResultsText = Text; }
  void ShowResultsLayout() override {}
  std::string VersionText() const override { return std::string(kVersionText); }

  bool WindowClosed = false;
  std::string ResultsText;

 private:
  std::ostream& Err;
};

struct TCliRequest {
  std::string Check;
  std::optional<std::string> Parameter;
  std::optional<std::string> Separator;
  std::string File;
};

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string_view ParameterOption(std::string_view Check) {
  if (Check == "occulted-signal") return "--mag-drop";
  if (Check == "timestamps") return "--exposure";
  if (Check == "acquisition-delay") return "--leds";
  return {};
}

TCliRequest ParseArguments(const std::vector<std::string>& Arguments) {
  TCliRequest Request;
  Request.Check = Arguments.at(0);
  const std::string_view Wanted = ParameterOption(Request.Check);
  if (Wanted.empty() && Request.Check != "info")
    throw TUsageError("unknown check \"" + Request.Check + "\"");

  for (std::size_t I = 1; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    if (Argument.starts_with("--")) {
      std::string Name = Argument;
      std::optional<std::string> Value;
      if (const std::size_t Equals = Argument.find('='); Equals != std::string::npos) {
        Name = Argument.substr(0, Equals);
        Value = Argument.substr(Equals + 1);
      }
      const bool Known = Name == "--thousands-separator" || (!Wanted.empty() && Name == Wanted);
      if (!Known) throw TUsageError("unknown option \"" + Name + "\" for " + Request.Check);
      if (!Value) {
        if (++I == Arguments.size()) throw TUsageError("option " + Name + " needs a value");
        Value = Arguments[I];
      }
      (Name == "--thousands-separator" ? Request.Separator : Request.Parameter) = *Value;
    } else if (Request.File.empty()) {
      Request.File = Argument;
    } else {
      throw TUsageError("unexpected argument \"" + Argument + "\"");
    }
  }
  if (Request.File.empty()) throw TUsageError("missing FILE");
  if (!Wanted.empty() && !Request.Parameter) throw TUsageError("missing " + std::string(Wanted));
  if (Request.Check == "acquisition-delay" && *Request.Parameter != "1" &&
      *Request.Parameter != "3")
    throw TUsageError("--leds takes 1 or 3");
  if (Request.Separator && !Request.Separator->empty() && !IsOneUtf8Character(*Request.Separator))
    throw TUsageError("--thousands-separator takes one character or the empty text");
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

// The Next click of the window, for the check the request names.
int RunCheck(const TCliRequest& Request, TNocturoState& State, std::ostream& Out,
             std::ostream& Err) {
  TCliPlatform Platform(Err);
  TCheckModules Modules;
  TCheckOutcome Outcome;
  std::string Report;
  if (Request.Check == "occulted-signal") {
    const auto MagDrop = DecimalParse(*Request.Parameter, State.ThousandSeparator);
    if (!MagDrop) {
      Err << kInvalidDecimalText << '\n';
      return kExitUsage;
    }
    State.ModuleIndex = 0;
    State.MagDrop = *MagDrop;
    Outcome = CheckOccultedSignal(State, Platform, Modules.Cos);
    Report = State.CosReport;
  } else if (Request.Check == "timestamps") {
    const auto ExposureMs = IntegerParse(*Request.Parameter);
    if (!ExposureMs) {
      Err << kInvalidIntegerText << '\n';
      return kExitUsage;
    }
    State.ModuleIndex = 1;
    State.ExposureMs = *ExposureMs;
    Outcome = CheckTimestamps(State, Platform, Modules.Cts);
    Report = State.CtsReport;
  } else {
    State.ModuleIndex = 2;
    State.NbLED = *Request.Parameter == "1" ? 1 : 3;
    if (State.NbLED == 3 && State.NbSignals < 3) {
      Err << kTooFewSignalsCaption << '\n' << kTooFewSignalsText << '\n';
      return kExitFailed;
    }
    Outcome = ComputeAcquisitionDelay(State, Platform, Modules.Aqd);
    Report = Platform.ResultsText;
  }

  switch (Outcome) {
    case TCheckOutcome::Completed:
      Out << Report << '\n';
      return kExitOk;
    case TCheckOutcome::ResultsNotSaved:
      Out << Report << '\n';
      return kExitNotSaved;
    case TCheckOutcome::ApplicationEnded:
    case TCheckOutcome::NotRun:
      break;
  }
  return kExitFailed;
}

}  // namespace

std::string CliUsage() {
  return "Usage:\n"
         "  nocturo-cli occulted-signal   --mag-drop TEXT   [--thousands-separator SEP] FILE\n"
         "  nocturo-cli timestamps        --exposure TEXT   [--thousands-separator SEP] FILE\n"
         "  nocturo-cli acquisition-delay --leds N          [--thousands-separator SEP] FILE\n"
         "  nocturo-cli info FILE\n"
         "  nocturo-cli --help | --version\n"
         "\n"
         "Runs one check of a Tangra CSV export (\"TextValue - [HH:mm:ss.fff] Excel Friendly\"),\n"
         "prints its report and writes its results file beside FILE, as the window does.\n"
         "\n"
         "  --mag-drop TEXT   predicted magnitude drop, a decimal number with '.' (e.g. 0.8)\n"
         "  --exposure TEXT   exposure duration in milliseconds, an integer (e.g. 40)\n"
         "  --leds N          number of LED signals: 1 or 3\n"
         "  --thousands-separator SEP\n"
         "                    the regional thousands separator to use instead of the locale's:\n"
         "                    one character, or \"\" for none\n"
         "\n"
         "info prints what the header scan records: recognised, TangraLine, ObjectLine,\n"
         "FrameNoLine, NbSignals, data rows and camera.\n"
         "\n"
         "Exit status: 0 report printed; 1 input refused or run failed; 2 usage error;\n"
         "3 results file not written.\n";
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

  TNocturoState State;
  State.ThousandSeparator =
      Request.Separator ? NormaliseThousandSeparator(*Request.Separator) : LocaleSeparator;
  try {
    std::error_code Ignored;
    const auto Absolute = std::filesystem::absolute(Request.File, Ignored);
    State.CsvFileName = Absolute.empty() ? Request.File : Absolute.lexically_normal().string();
    ApplyConfirmSettings(State);
    if (Request.Check == "info") return RunInfo(State, Out, Err);

    State.HeaderOk = CheckTangraHeader(State);
    if (!State.HeaderOk) {
      Err << kUnknownFormatCaption << '\n' << kUnknownFormatText << '\n';
      return kExitFailed;
    }
    return RunCheck(Request, State, Out, Err);
  } catch (const std::exception& Error) {
    Err << Error.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace nocturo
