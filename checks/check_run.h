#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_descriptor.h"
#include "checks/check_modules.h"
#include "common/platform.h"
#include "common/state.h"

namespace nocturo {

// A box shown to the user during a run.
struct TShownMessage {
  std::string Caption;
  std::string Text;
};

// What one run of a check gave its caller, which shows it.
struct TCheckResult {
  TCheckOutcome Outcome = TCheckOutcome::NotRun;
  bool ParameterRefused = false;           // the parameter text was refused: nothing ran
  std::string Report;                      // the report to show, when the outcome built one
  std::optional<std::string> ResultsFile;  // the results file this run wrote
  std::vector<TShownMessage> Messages;     // the boxes shown during the run, in order
  std::vector<std::string> Warnings;       // said beside the report, which stays as it is
  std::optional<TCheckSummary> Summary;    // the run's figures, once it got to them
  std::optional<TCheckFigure> Figure;      // its chart series, when the module keeps them

  bool ReportBuilt() const {
    return Outcome == TCheckOutcome::Completed || Outcome == TCheckOutcome::ResultsNotSaved;
  }
};

// Called once the parameter is accepted, just before the check runs.
using TBeforeRun = std::function<void()>;

// The objects a check reads, for choosing a PyMovie file's apertures, named as its report names
// them: the target, the LEDs (NbLED of them), or none (the timestamps). Nothing when the LED
// count is neither 1 nor 3: the check asks for it again.
std::optional<std::vector<std::string>> ObjectRoles(TCheckKind Kind, int NbLED);

// The one way to run a check, for the window's Next and the runner: the parameter text is read
// into the shared state (a refused text is told through the platform, and nothing runs), three
// LEDs are refused for a file with fewer signals (the window then closes), then the check runs
// on State.CsvFileName. The LED count is "1" or "3"; any other text leaves NbLED as it was.
// Failures the check does not catch leave as exceptions.
TCheckResult RunCheck(const TCheckDescriptor& Check, std::string_view ParameterText,
                      TNocturoState& State, IPlatform& Platform, TCheckModules& Modules,
                      const TBeforeRun& BeforeRun = {});

}  // namespace nocturo
