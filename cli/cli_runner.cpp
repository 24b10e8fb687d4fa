/*
 * Turns a command line into one action and its exit status. A usage error goes to Err with a
 * pointer to the right help and ends with kExitUsage. Help and version write their text to Out. A
 * check goes to RunAll, whose records TBatchOutput writes as each one arrives. Info reads one file
 * and tells what the header scan found in it. A chart that cannot be drawn is refused before
 * anything runs, and the progress line, when there is one, is cleared before each record and once
 * more at the end.
 */
#include "cli/cli_runner.h"

#include <optional>
#include <ostream>
#include <utility>

#include "cli/batch_runner.h"
#include "cli/chart_handoff.h"
#include "cli/cli_options.h"
#include "cli/output_guard.h"
#include "cli/progress_line.h"
#include "cli/run_output.h"
#include "common/header_scan.h"
#include "common/messages.h"
#include "common/parsers.h"
#include "common/pymovie_file.h"
#include "common/recording_source.h"
#include "common/state.h"
#include "common/text_lines.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

// What info tells of a PyMovie file, once the whole file is read: a file the checks would refuse
// is refused here too.
int RunPyMovieInfo(TTextLines Lines, std::ostream& Out) {
  // A std::exception thrown while parsing is written to Err by RunInfoRequest and gives
  // kExitFailed, so a file the checks would refuse gets no report here.
  const TPyMovieFile File = ParsePyMovieLines(std::move(Lines));
  Out << "recognised: yes\n"
      << "format: PyMovie\n"
      << "first line: " << File.Lines[0] << '\n'
      << "column line: " << File.ColumnLine + 1 << '\n'
      << "apertures: " << File.Apertures.size() << '\n';
  for (std::size_t Index = 0; Index < File.Apertures.size(); ++Index) {
    const TPyMovieAperture& Aperture = File.Apertures[Index];
    // Apertures are numbered from 1 in the order the file gives them.
    Out << "aperture " << Index + 1 << ": " << Aperture.Name << (Aperture.White ? " (white)" : "")
        << '\n';
  }
  Out << "data rows: " << File.RowCount() << '\n'
      << "field mode: " << (File.FieldMode ? "yes" : "no") << '\n'
      << "camera: " << CameraOrUnknown(File.Camera) << '\n';
  return kExitOk;
}

int RunInfo(TNocturoState& State, std::ostream& Out, std::ostream& Err) {
  TTextLines Lines = TTextLines::ReadFile(State.CsvFileName);
  // The header scan runs for every file before Source is asked; its verdict in HeaderOk sets the
  // exit status of the Tangra branch below.
  State.HeaderOk = CheckTangraHeader(State, Lines);
  if (State.Source.IsPyMovie()) return RunPyMovieInfo(std::move(Lines), Out);
  // The rows after FrameNoLine: 10 lines with FrameNoLine 3 give 6, and a file no longer than
  // FrameNoLine + 1 gives 0 instead of wrapping the unsigned subtraction.
  const std::size_t DataRows =
      Lines.size() > State.FrameNoLine + 1 ? Lines.size() - State.FrameNoLine - 1 : 0;
  Out << "recognised: " << (State.HeaderOk ? "yes" : "no") << '\n'
      << "TangraLine: " << State.TangraLine << '\n'
      << "ObjectLine: " << State.ObjectLine << '\n'
      << "FrameNoLine: " << State.FrameNoLine << '\n'
      << "NbSignals: " << State.NbSignals << '\n'
      << "data rows: " << DataRows << '\n'
      << "camera: " << (Lines.size() >= 8 ? GetCameraName(Lines) : std::string()) << '\n';
  // An unrecognised file still gets its report on Out, then the unknown-format box text on Err and
  // kExitFailed.
  if (State.HeaderOk) return kExitOk;
  Err << kUnknownFormatCaption << '\n' << kUnknownFormatText << '\n';
  return kExitFailed;
}

int RunInfoRequest(const TCliRequest& Request, const std::string& LocaleSeparator,
                   std::ostream& Out, std::ostream& Err) {
  TNocturoState State;
  // A given --thousands-separator is normalised and takes the place of the locale's separator.
  State.ThousandSeparator =
      Request.Separator ? NormaliseThousandSeparator(*Request.Separator) : LocaleSeparator;
  try {
    // Info reads only the first of Files.
    State.CsvFileName = AbsolutePath(Request.Files.front());
    ApplyConfirmSettings(State);
    return RunInfo(State, Out, Err);
  } catch (const std::exception& Error) {
    Err << Error.what() << '\n';
    return kExitFailed;
  }
}

int RunChecks(const TCliRequest& Request, const std::string& LocaleSeparator, std::ostream& Out,
              std::ostream& Err, std::ostream* Terminal) {
  TBatchOutput Output(Request, Out, Err);
  std::optional<TProgressLine> Progress;
  if (Terminal) Progress.emplace(*Terminal);
  // One pointer, or null without a terminal, goes both to RunAll and to the callback, so the runs
  // and the output share the same progress line.
  TProgressLine* const Line = Progress ? &*Progress : nullptr;
  RunAll(
      Request, LocaleSeparator,
      [&Output, Line](std::size_t Index, TRunRecord& Record) {
        // Cleared before each record so the report starts on a clean line.
        if (Line) Line->Clear();
        Output.Emit(Index, Record);
      },
      Line);
  // Erases what the last run's progress left before the summary messages and the exit.
  if (Line) Line->Clear();
  // Finish writes any summary table and gives the highest exit status of the records and the
  // summary.
  return Output.Finish();
}

// The line after a usage error: where the help of the check given, or of the program, is.
std::string HelpPointer(const std::vector<std::string>& Arguments) {
  std::string Command = "nocturo-cli";
  // When the first argument is info or a known check, the pointer names that command's help, as in
  // "nocturo-cli info --help".
  if (!Arguments.empty() && (Arguments.front() == "info" || FindRun(Arguments.front())))
    Command += " " + Arguments.front();
  return "Try '" + Command + " --help' for more information.\n";
}

}  // namespace

int RunNocturoCli(const std::vector<std::string>& Arguments, const std::string& LocaleSeparator,
                  std::ostream& Out, std::ostream& Err, std::ostream* Terminal) {
  TCliRequest Request;
  try {
    // Turned into a usage error here, because ParseCliArguments needs at least one argument.
    if (Arguments.empty()) throw TUsageError("missing the check or info");
    Request = ParseCliArguments(Arguments);
  } catch (const TUsageError& Error) {
    Err << "nocturo-cli: " << Error.what() << '\n' << HelpPointer(Arguments);
    return kExitUsage;
  }
  // Checked whatever the action, before any file is read.
  if (Request.ChartPath) {
    if (const auto Unavailable = ChartDrawingUnavailable()) {
      Err << "nocturo-cli: " << *Unavailable << '\n';
      return kExitUsage;
    }
  }
  switch (Request.Action) {
    case TCliAction::Help:
      Out << (Request.HelpCommand.empty() ? CliUsage() : CommandUsage(Request.HelpCommand));
      return kExitOk;
    case TCliAction::Version:
      Out << kVersionText << '\n';
      return kExitOk;
    case TCliAction::RunCheck:
      return RunChecks(Request, LocaleSeparator, Out, Err, Terminal);
    case TCliAction::Info:
      // Info leaves the switch and reaches the call after it.
      break;
  }
  return RunInfoRequest(Request, LocaleSeparator, Out, Err);
}

}  // namespace nocturo
