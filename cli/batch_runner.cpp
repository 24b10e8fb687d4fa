#include "cli/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

#include "checks/check_modules.h"
#include "checks/check_run.h"
#include "cli/chart_handoff.h"
#include "cli/output_guard.h"
#include "cli/run_order.h"
#include "common/header_scan.h"
#include "common/messages.h"
#include "common/parsers.h"
#include "common/paths.h"
#include "common/state.h"

namespace nocturo {

namespace {

// The caption of the window's box for a chart that could not be written.
constexpr std::string_view kChartFailureCaption = "Export Chart";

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

// The header scan and the check on Record.File, as the window runs them.
void RunCheckOn(const TCliRequest& Request, TNocturoState& State, TCliPlatform& Platform,
                TCheckModules& Modules, std::ostream& Out, TRunRecord& Record) {
  try {
    ApplyConfirmSettings(State);
    State.HeaderOk = CheckTangraHeader(State);
    if (!State.HeaderOk) {
      Platform.ShowMessageBox(std::string(kUnknownFormatText), std::string(kUnknownFormatCaption),
                              TMessageIcon::Error);
      Record.Exit = kExitFailed;
      return;
    }
    TCheckResult Result = RunCheck(*Request.Check, Request.Parameter, State, Platform, Modules);
    Record.Exit = ExitStatusOf(Result);
    if (Result.ReportBuilt()) {
      Out << Result.Report << '\n';
      // What the window says under the report: on standard error and in the record.
      for (const std::string& Warning : Result.Warnings)
        Platform.ShowMessageBox(Warning, std::string(kWarningCaption), TMessageIcon::Warning);
      Record.Summary = SummaryJson(Result.Summary);
      Record.Figure = std::move(Result.Figure);
    }
    Record.ResultsFile = std::move(Result.ResultsFile);
  } catch (const std::exception& Error) {
    Platform.ShowFailure(Error.what());
    Record.Exit = kExitFailed;
  }
}

// Draws the run's chart once its report is out; a chart that cannot be written is told as the
// window's box would tell it.
void DrawChart(const TCliRequest& Request, TCliPlatform& Platform, std::ostream& Err,
               TRunRecord& Record) {
  // The timestamp results name is known only now.
  const bool OverResults =
      Record.ResultsFile && IsSameFileAsAny(*Request.ChartPath, {*Record.ResultsFile});
  const std::string Failure =
      OverResults ? "nocturo-cli: " + OverwriteRefusal("--chart", *Request.ChartPath)
                  : WriteRunChart(*Request.Check, *Record.Figure, *Request.ChartPath,
                                  Request.ChartSize.Width, Request.ChartSize.Height);
  if (Failure.empty()) return;
  Err << Failure << '\n';
  Platform.Messages.push_back({std::string(kChartFailureCaption), Failure});
  Record.Exit = std::max<int>(Record.Exit, OverResults ? kExitUsage : kExitNotSaved);
}

// One file through the check, as a separate run of the program would do it, with its own state,
// platform and modules. BeforeSharedFiles is handed to the occulted-signal check.
TRunRecord RunOne(const TCliRequest& Request, const std::string& File,
                  const std::string& LocaleSeparator,
                  const std::function<void()>& BeforeSharedFiles, unsigned Threads,
                  TProgressLine* Progress) {
  std::ostringstream Out, Err;
  TCliPlatform Platform(Err);
  TCheckModules Modules;
  Modules.Cos.BeforeSharedFiles = BeforeSharedFiles;
  Modules.Det.Request = Request.Detectability;
  Modules.Det.Threads = Threads;
  if (Progress)
    Modules.Det.Control.Progress = [Progress, Name = std::string(FileNameOf(File))](double Share) {
      Progress->Show(Name, Share);
    };
  // The series are kept only for a chart.
  SetKeepFigure(Modules, Request.ChartPath.has_value());
  // The summary only for the JSON record and the summary table.
  SetKeepSummary(Modules, Request.Json || Request.SummaryPath.has_value());
  TNocturoState State;
  State.ThousandSeparator =
      Request.Separator ? NormaliseThousandSeparator(*Request.Separator) : LocaleSeparator;
  // The apertures named for a PyMovie file; the header scan keeps them, the run chooses by them.
  State.Source.RequestedNames = Request.Objects;
  TRunRecord Record;
  State.CsvFileName = Record.File = AbsolutePath(File);
  RunCheckOn(Request, State, Platform, Modules, Out, Record);
  if (Request.ChartPath && Record.Figure) DrawChart(Request, Platform, Err, Record);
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

// For each run, the latest earlier run that may write its results file, when one does.
std::vector<std::optional<std::size_t>> EarlierRunsOnSameResults(
    const std::vector<std::string>& Files) {
  std::vector<std::optional<std::size_t>> SameResults(Files.size());
  std::unordered_map<std::string, std::size_t> Latest;
  for (std::size_t I = 0; I < Files.size(); ++I) {
    const auto [Found, New] = Latest.try_emplace(ResultsKey(Files[I]), I);
    if (!New) SameResults[I] = std::exchange(Found->second, I);
  }
  return SameResults;
}

// Every occulted-signal run writes the side file of the working directory and may add to a
// shared results file, so it writes only once every earlier run has ended; a run of the other
// checks that may write the results file of an earlier run waits for that run.
void RunInParallel(const TCliRequest& Request, const std::string& LocaleSeparator, std::size_t Jobs,
                   unsigned Threads, const TEmitRecord& Emit, TProgressLine* Progress) {
  const std::size_t Count = Request.Files.size();
  const bool SharedFiles = Request.Check->ResultsFile == TResultsFileKind::Cumulative;
  const std::vector<std::optional<std::size_t>> SameResults =
      SharedFiles ? std::vector<std::optional<std::size_t>>(Count)
                  : EarlierRunsOnSameResults(Request.Files);

  TRunOrder Order(Count);
  std::vector<TRunRecord> Records(Count);
  std::atomic<std::size_t> Next = 0;
  const auto Worker = [&] {
    for (std::size_t I; (I = Next++) < Count;) {
      std::function<void()> BeforeSharedFiles;
      if (SharedFiles) BeforeSharedFiles = [&Order, I] { Order.WaitForAllBefore(I); };
      if (SameResults[I]) Order.WaitFor(*SameResults[I]);
      try {
        Records[I] = RunOne(Request, Request.Files[I], LocaleSeparator, BeforeSharedFiles, Threads,
                            Progress);
      } catch (...) {
        // Only running out of memory gets here; the run ends like any failed run.
        Records[I].Exit = kExitFailed;
        Records[I].File = Request.Files[I];
      }
      Order.Finished(I);
    }
  };
  std::vector<std::jthread> Workers;
  for (std::size_t T = 0; T < Jobs; ++T) Workers.emplace_back(Worker);
  for (std::size_t I = 0; I < Count; ++I) {
    Order.WaitFor(I);
    Emit(I, Records[I]);
    Records[I] = TRunRecord();
  }
}

}  // namespace

void RunAll(const TCliRequest& Request, const std::string& LocaleSeparator, const TEmitRecord& Emit,
            TProgressLine* Progress) {
  const std::size_t Count = Request.Files.size();
  const unsigned Cores = std::max(1U, std::thread::hardware_concurrency());
  std::size_t Jobs = Request.Jobs == 0 ? Cores : Request.Jobs;
  Jobs = std::min(Jobs, Count);
  // The threads a run may use of its own (detectability's trials): the cores the jobs leave it.
  // Its results do not depend on them.
  const auto Threads =
      static_cast<unsigned>(std::max<std::size_t>(1, Cores / std::max<std::size_t>(1, Jobs)));
  if (Jobs > 1) {
    RunInParallel(Request, LocaleSeparator, Jobs, Threads, Emit, Progress);
    return;
  }
  for (std::size_t I = 0; I < Count; ++I) {
    TRunRecord Record = RunOne(Request, Request.Files[I], LocaleSeparator, {}, Threads, Progress);
    Emit(I, Record);
  }
}

}  // namespace nocturo
