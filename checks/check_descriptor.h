#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "checks/acquisition_delay/acquisition_delay_figure.h"
#include "checks/acquisition_delay/acquisition_delay_summary.h"
#include "checks/detectability/detectability_figure.h"
#include "checks/detectability/detectability_summary.h"
#include "checks/occulted_signal/occulted_signal_figure.h"
#include "checks/occulted_signal/occulted_signal_summary.h"
#include "checks/timestamps/timestamps_figure.h"
#include "checks/timestamps/timestamps_summary.h"

namespace nocturo {

struct TCheckModules;

// The checks, in the order of the window's list, then the runs that are no item of that list;
// a kind's value is its index in every table and variant below.
enum class TCheckKind : std::uint8_t {
  OccultedSignal,
  Timestamps,
  AcquisitionDelay,
  Detectability
};

// The figures and the series of one run of any kind, the alternative at the kind's index.
using TCheckSummary = std::variant<TCosSummary, TCtsSummary, TAqdSummary, TDetSummary>;
using TCheckFigure = std::variant<TCosFigure, TCtsFigure, TAqdFigure, TDetFigure>;

// How a check's one parameter is typed and read.
enum class TParameterKind : std::uint8_t {
  Decimal,   // a decimal number with '.', read by DecimalParse
  Integer,   // a whole number, read by IntegerParse
  LedCount,  // 1 or 3, picked from a list
};

// Where a check's results file goes.
enum class TResultsFileKind : std::uint8_t {
  Cumulative,  // one file per folder of inputs, a row added per clean run
  PerInput,    // beside the input, named after it
};

// Everything that differs from one check to another, in one place: the window, the runner, the
// JSON and summary outputs, the chart hand-over, the chart window and help all read it here.
struct TCheckDescriptor {
  TCheckKind Kind;
  std::int32_t ModuleIndex;  // the window's list item, kept in the shared state; -1: none
  std::string_view Command;  // the runner's name for it, also in JSON and chart requests
  std::string_view Title;    // as the window lists it and charts are titled
  TParameterKind Parameter;
  std::string_view ParameterOption;  // the runner's option for the parameter
  std::string_view ParameterUsage;   // the runner's usage line for the option
  std::string_view ParameterPrompt;  // the window's prompt (the LED list has its own)
  std::string_view HelpDocument;     // the guide's file name
  TResultsFileKind ResultsFile;
  bool ConfirmAgain;  // the window offers another file after the report
  // The files a run on Input (an absolute path) writes whose names are known before it runs;
  // relative names are in the working directory.
  std::vector<std::string> (*FilesWrittenBeforeRun)(const std::string& Input);
};

// Sets whether the checks keep their chart series: a run without a chart need not.
void SetKeepFigure(TCheckModules& Modules, bool Keep);
// Sets whether the checks fill their summary: a run without JSON or a summary table need not.
void SetKeepSummary(TCheckModules& Modules, bool Keep);

// Every check of the window's list, in ModuleIndex order.
std::span<const TCheckDescriptor> AllChecks();
// Those checks, then the runs that are no item of the list (detectability), in kind order.
std::span<const TCheckDescriptor> AllRuns();
const TCheckDescriptor& DescriptorOf(TCheckKind Kind);
// The check of the window's list with this runner command, or none.
const TCheckDescriptor* FindCheck(std::string_view Command);
// The run of any kind with this runner command, or none.
const TCheckDescriptor* FindRun(std::string_view Command);
// The check at this list item, or none.
const TCheckDescriptor* CheckAtModuleIndex(std::int32_t ModuleIndex);

// The check a summary or a figure belongs to.
inline TCheckKind KindOf(const TCheckSummary& Summary) {
  return static_cast<TCheckKind>(Summary.index());
}
inline TCheckKind KindOf(const TCheckFigure& Figure) {
  return static_cast<TCheckKind>(Figure.index());
}

// The title of a run's chart: the check and the input's file name; a detectability chart adds
// the predicted duration and the magnitude drop it was run with.
std::string RunChartTitle(const TCheckDescriptor& Check, const TCheckFigure& Figure);

// An empty summary or figure of the check's own type.
TCheckSummary EmptySummary(TCheckKind Kind);
TCheckFigure EmptyFigure(TCheckKind Kind);

}  // namespace nocturo
