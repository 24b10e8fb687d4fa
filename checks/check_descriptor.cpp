/*
 * A table describes each of the four runs (kind, command-line name, parameter, help document,
 * results file, files written before the run) and lookups serve the table to callers. DescriptorOf
 * indexes the table by the numeric value of a TCheckKind, so entries must stay in the order of
 * that enum. The first kListedChecks entries are the checks, which AllChecks, FindCheck and
 * CheckAtModuleIndex search. The last entry, Detectability, is reached only through AllRuns,
 * FindRun and DescriptorOf. EmptySummary and EmptyFigure take a kind's value as the index of its
 * variant alternative.
 */
#include "checks/check_descriptor.h"

#include <array>

#include "checks/check_modules.h"
#include "common/number_forms.h"
#include "common/paths.h"

namespace nocturo {

namespace {

// The cumulative results file sits in the input's folder; the side file name is returned as it
// stands, without a folder.
std::vector<std::string> CosFilesWritten(const std::string& Input) {
  return {std::string(FolderOf(Input)).append(kCosResultsFileName), std::string(kCosSideFileName)};
}

// Its name carries the run's figures.
std::vector<std::string> CtsFilesWritten(const std::string&) {
  return {};
}

// Both per-input results names are built from the input and the program's version text.
std::vector<std::string> AqdFilesWritten(const std::string& Input) {
  return {AqdResultsFileName(Input, kVersionText)};
}

std::vector<std::string> DetFilesWritten(const std::string& Input) {
  return {DetResultsFileName(Input, kVersionText)};
}

// Each entry's position must equal its Kind's numeric value, because DescriptorOf reads kRuns at
// that index.
constexpr std::array<TCheckDescriptor, 4> kRuns = {{
    {.Kind = TCheckKind::OccultedSignal,
     .ModuleIndex = 0,
     .Command = "occulted-signal",
     .Title = "Check Occulted Signal",
     .Parameter = TParameterKind::Decimal,
     .ParameterOption = "--mag-drop",
     .ParameterUsage = "predicted magnitude drop, a decimal number with '.' (e.g. 0.8)",
     .ParameterPrompt = "Input predicted magnitude drop",
     .HelpDocument = "CheckOccultationSignal_Help_en.pdf",
     .ResultsFile = TResultsFileKind::Cumulative,
     .ConfirmAgain = false,
     .FilesWrittenBeforeRun = CosFilesWritten},
    {.Kind = TCheckKind::Timestamps,
     .ModuleIndex = 1,
     .Command = "timestamps",
     .Title = "Check Timestamps",
     .Parameter = TParameterKind::Integer,
     .ParameterOption = "--exposure",
     .ParameterUsage = "exposure duration in milliseconds, an integer (e.g. 40)",
     .ParameterPrompt = "Input duration of exposition in millisecondes",
     .HelpDocument = "CheckTimeStamps_Help_en.pdf",
     .ResultsFile = TResultsFileKind::PerInput,
     .ConfirmAgain = false,
     .FilesWrittenBeforeRun = CtsFilesWritten},
    {.Kind = TCheckKind::AcquisitionDelay,
     .ModuleIndex = 2,
     .Command = "acquisition-delay",
     .Title = "Acquisition Delay",
     .Parameter = TParameterKind::LedCount,
     .ParameterOption = "--leds",
     .ParameterUsage = "number of LED signals: 1 or 3",
     .ParameterPrompt = "Select LED Signal Number",
     .HelpDocument = "AcquisitionDelay_Help_en.pdf",
     .ResultsFile = TResultsFileKind::PerInput,
     .ConfirmAgain = true,
     .FilesWrittenBeforeRun = AqdFilesWritten},
    {.Kind = TCheckKind::Detectability,
     .ModuleIndex = -1,
     .Command = "detectability",
     .Title = "Detectability",
     .Parameter = TParameterKind::Decimal,
     .ParameterOption = "--mag-drop",
     .ParameterUsage = "predicted magnitude drop, a decimal number with '.' (e.g. 0.8)",
     .ParameterPrompt = "Input predicted magnitude drop",
     .HelpDocument = "Detectability_Help_en.pdf",
     .ResultsFile = TResultsFileKind::PerInput,
     .ConfirmAgain = false,
     .FilesWrittenBeforeRun = DetFilesWritten},
}};
// Only the leading three entries are checks; the fourth is found by FindRun and AllRuns alone.
constexpr std::size_t kListedChecks = 3;

// The variants hold the checks' types in the order of their kinds.
static_assert(
    std::is_same_v<
        std::variant_alternative_t<static_cast<std::size_t>(TCheckKind::Timestamps), TCheckFigure>,
        TCtsFigure>);
// Together with the check above, this ties two kinds to their variant alternatives; EmptySummary
// and EmptyFigure assume this for every kind.
static_assert(
    std::is_same_v<std::variant_alternative_t<
                       static_cast<std::size_t>(TCheckKind::AcquisitionDelay), TCheckSummary>,
                   TAqdSummary>);

// The fold visits every index and emplaces only the one equal to Wanted, so Wanted 2 resets Result
// to a value-built alternative 2. A Wanted past the last index leaves Result holding its default
// first alternative.
template <typename TVariant, std::size_t... Index>
TVariant EmptyAlternative(std::size_t Wanted, std::index_sequence<Index...>) {
  TVariant Result;
  ((Index == Wanted ? (Result.template emplace<Index>(), 0) : 0), ...);
  return Result;
}

}  // namespace

void SetKeepFigure(TCheckModules& Modules, bool Keep) {
  Modules.Cos.KeepFigure = Modules.Cts.KeepFigure = Modules.Aqd.KeepFigure =
      Modules.Det.KeepFigure = Keep;
}

void SetKeepSummary(TCheckModules& Modules, bool Keep) {
  Modules.Cos.KeepSummary = Modules.Cts.KeepSummary = Modules.Aqd.KeepSummary =
      Modules.Det.KeepSummary = Keep;
}

std::span<const TCheckDescriptor> AllChecks() {
  return std::span(kRuns).first(kListedChecks);
}

std::span<const TCheckDescriptor> AllRuns() {
  return kRuns;
}

const TCheckDescriptor& DescriptorOf(TCheckKind Kind) {
  return kRuns[static_cast<std::size_t>(Kind)];
}

// Only listed checks are searched, so "detectability" gives nullptr here while FindRun finds it.
const TCheckDescriptor* FindCheck(std::string_view Command) {
  for (const TCheckDescriptor& Check : AllChecks())
    if (Check.Command == Command) return &Check;
  return nullptr;
}

const TCheckDescriptor* FindRun(std::string_view Command) {
  for (const TCheckDescriptor& Run : kRuns)
    if (Run.Command == Command) return &Run;
  return nullptr;
}

// A negative index returns at once. Detectability's -1 would never match anyway, since it lies
// outside AllChecks.
const TCheckDescriptor* CheckAtModuleIndex(std::int32_t ModuleIndex) {
  if (ModuleIndex < 0) return nullptr;
  for (const TCheckDescriptor& Check : AllChecks())
    if (Check.ModuleIndex == ModuleIndex) return &Check;
  return nullptr;
}

// The check's title and the figure's file name are joined by a dash. A detectability figure also
// gets its predicted time in seconds and its magnitude drop.
std::string RunChartTitle(const TCheckDescriptor& Check, const TCheckFigure& Figure) {
  std::string Title(Check.Title);
  Title.append(" – ").append(
      std::visit([](const auto& Series) { return Series.FileName; }, Figure));
  if (const auto* Det = std::get_if<TDetFigure>(&Figure))
    Title.append(" – event of ")
        .append(GeneralNumber(Det->Outcome.PredictedSeconds))
        .append(" s, drop of ")
        .append(GeneralNumber(Det->Outcome.MagDrop))
        .append(" mag");
  return Title;
}

// The kind's value picks the alternative, so a kind whose value exceeds the variant's size yields
// the first alternative.
TCheckSummary EmptySummary(TCheckKind Kind) {
  return EmptyAlternative<TCheckSummary>(
      static_cast<std::size_t>(Kind),
      std::make_index_sequence<std::variant_size_v<TCheckSummary>>());
}

TCheckFigure EmptyFigure(TCheckKind Kind) {
  return EmptyAlternative<TCheckFigure>(
      static_cast<std::size_t>(Kind),
      std::make_index_sequence<std::variant_size_v<TCheckFigure>>());
}

}  // namespace nocturo
