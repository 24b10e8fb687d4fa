/*
 * Runs one check, for the window or the runner, along a single path. RunCheck wraps the caller's
 * platform in a TRecordingPlatform so that every box shown lands in the result. It then reads the
 * parameter into the shared state, refuses three LEDs for a file with too few signals, chooses the
 * objects and calls BeforeRun. RunModule then calls the check for that kind and moves its report,
 * warnings, summary and figure from the modules into the result. Finally, the results file name
 * and the report are settled from what the run left in the state.
 */
#include "checks/check_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "common/parsers.h"
#include "common/recording_source.h"

namespace nocturo {

namespace {

// Passes everything on to the caller's platform, keeping a copy of every box.
class TRecordingPlatform final : public IPlatform {
 public:
  // Both references must outlive the wrapper; RunCheck binds Messages to its own result's list.
  TRecordingPlatform(IPlatform& Inner, std::vector<TShownMessage>& Messages)
      : Inner(Inner), Messages(Messages) {}

  void ShowMessageBox(const std::string& Text, const std::string& Caption,
                      TMessageIcon Icon) override {
    // Each box is recorded before it is shown. AskRetry records the question but not the answer.
    Messages.push_back({Caption, Text});
    Inner.ShowMessageBox(Text, Caption, Icon);
  }
  void ShowPlainMessage(const std::string& Text) override {
    Messages.push_back({"", Text});
    Inner.ShowPlainMessage(Text);
  }
  TRetryAnswer AskRetry(const std::string& Text, const std::string& Caption,
                        TMessageIcon Icon) override {
    Messages.push_back({Caption, Text});
    return Inner.AskRetry(Text, Caption, Icon);
  }
  void CloseMainWindow() override { Inner.CloseMainWindow(); }
  std::string VersionText() const override { return Inner.VersionText(); }

 private:
  IPlatform& Inner;
  std::vector<TShownMessage>& Messages;
};

// Reads the parameter into the state; false, after telling the user, when it is refused.
bool ReadParameter(const TCheckDescriptor& Check, std::string_view Text, TNocturoState& State,
                   IPlatform& Platform) {
  // Each kind writes only its own field of the state, and a refused text changes nothing.
  switch (Check.Parameter) {
    case TParameterKind::Decimal:
      if (const auto MagDrop = DecimalParse(Text, State.ThousandSeparator)) {
        State.MagDrop = *MagDrop;
        return true;
      }
      Platform.ShowMessageBox(std::string(kInvalidDecimalText), "", TMessageIcon::Warning);
      return false;
    case TParameterKind::Integer:
      if (const auto ExposureMs = IntegerParse(Text)) {
        State.ExposureMs = *ExposureMs;
        return true;
      }
      Platform.ShowMessageBox(std::string(kInvalidIntegerText), "", TMessageIcon::Warning);
      return false;
    // Any text other than "1" or "3" is still accepted and leaves NbLED as it was, in which case
    // ObjectRoles gives no roles.
    case TParameterKind::LedCount:
      if (Text == "1") State.NbLED = 1;
      if (Text == "3") State.NbLED = 3;
      return true;
  }
  // This is reached only for a value outside TParameterKind, and it returns without showing a
  // message.
  return false;
}

TCheckOutcome RunModule(TCheckKind Kind, TNocturoState& State, IPlatform& Platform,
                        TCheckModules& Modules, TCheckResult& Result) {
  TCheckOutcome Outcome = TCheckOutcome::NotRun;
  // A summary is taken once the run got to its figures.
  const auto Take = [&Result](auto& Module) {
    // A summary is moved out only when Computed is set, so a run that stopped early leaves
    // Result.Summary empty. A figure is moved only from modules that have a Figure member, which
    // is checked at compile time, and only when KeepFigure is set.
    if (Module.Summary.Computed) Result.Summary = std::move(Module.Summary);
    if constexpr (requires { Module.Figure; })
      if (Module.KeepFigure) Result.Figure = std::move(Module.Figure);
  };
  switch (Kind) {
    case TCheckKind::OccultedSignal:
      Outcome = CheckOccultedSignal(State, Platform, Modules.Cos);
      Result.Report = State.CosReport;
      Take(Modules.Cos);
      break;
    case TCheckKind::Timestamps:
      Outcome = CheckTimestamps(State, Platform, Modules.Cts);
      // The occulted-signal and timestamps reports come from the shared state; the other two come
      // from their modules.
      Result.Report = State.CtsReport;
      if (!Modules.Cts.ExposureWarning.empty())
        Result.Warnings.push_back(Modules.Cts.ExposureWarning);
      Take(Modules.Cts);
      break;
    case TCheckKind::AcquisitionDelay:
      Outcome = ComputeAcquisitionDelay(State, Platform, Modules.Aqd);
      Result.Report = Modules.Aqd.AqdReport;
      Take(Modules.Aqd);
      break;
    case TCheckKind::Detectability:
      Outcome = CheckDetectability(State, Platform, Modules.Det);
      Result.Report = Modules.Det.DetReport;
      // Detectability's warnings are assigned whole, since Result.Warnings is still empty at this
      // point.
      Result.Warnings = Modules.Det.Warnings;
      Take(Modules.Det);
      break;
  }
  return Outcome;
}

}  // namespace

std::optional<std::vector<std::string>> ObjectRoles(TCheckKind Kind, int NbLED) {
  switch (Kind) {
    case TCheckKind::OccultedSignal:
    case TCheckKind::Detectability:
      return std::vector<std::string>{"Target"};
    case TCheckKind::Timestamps:
      return std::vector<std::string>{};
    case TCheckKind::AcquisitionDelay:
      // Any other count, for example 2, yields nothing, so no objects are chosen.
      if (NbLED == 1) return std::vector<std::string>{"LED 1"};
      if (NbLED == 3) return std::vector<std::string>{"LED 1", "LED 2", "LED 3"};
      break;
  }
  return std::nullopt;
}

TCheckResult RunCheck(const TCheckDescriptor& Check, std::string_view ParameterText,
                      TNocturoState& State, IPlatform& Platform, TCheckModules& Modules,
                      const TBeforeRun& BeforeRun) {
  TCheckResult Result;
  TRecordingPlatform Recording(Platform, Result.Messages);
  // A run that is no item of the window's list leaves the list's choice alone.
  if (Check.ModuleIndex >= 0) State.ModuleIndex = Check.ModuleIndex;
  // A refused parameter returns with Outcome still NotRun, its warning already in Messages.
  if (!ReadParameter(Check, ParameterText, State, Recording)) {
    Result.ParameterRefused = true;
    return Result;
  }
  // Only the LED-count check makes this test. For example, asking three LEDs of a file with two
  // signals ends the application instead of running the check.
  if (Check.Parameter == TParameterKind::LedCount && State.NbLED == 3 && State.NbSignals < 3) {
    Recording.ShowMessageBox(std::string(kTooFewSignalsText), std::string(kTooFewSignalsCaption),
                             TMessageIcon::Error);
    Recording.CloseMainWindow();
    Result.Outcome = TCheckOutcome::ApplicationEnded;
    return Result;
  }
  // A detectability run reads one of maybe many apertures into a file of its own: always named.
  if (const auto Roles = ObjectRoles(Check.Kind, State.NbLED))
    ChooseObjects(State.Source, *Roles, State.LF, Check.Kind == TCheckKind::Detectability);
  // BeforeRun sees the accepted parameter and the chosen objects, and runs only when the check is
  // about to start.
  if (BeforeRun) BeforeRun();

  // The file named is the one this run wrote; a run that wrote none leaves the earlier name.
  std::string Earlier = std::exchange(State.ResultsFileName, std::string());
  Result.Outcome = RunModule(Check.Kind, State, Recording, Modules, Result);
  // ResultsFile is set only when the module wrote a new name; otherwise the earlier name is put
  // back.
  if (State.ResultsFileName.empty())
    State.ResultsFileName = std::move(Earlier);
  else
    Result.ResultsFile = State.ResultsFileName;
  // A report that was not built is cleared, while a built one gets the source's report lines in
  // front of it.
  if (!Result.ReportBuilt())
    Result.Report.clear();
  else
    Result.Report.insert(0, State.Source.ReportLines);
  return Result;
}

}  // namespace nocturo
