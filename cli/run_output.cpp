/*
 * Collects a batch's records as they are emitted. Each record is written to Out as a JSON line, a
 * framed report or a bare report, and its error text goes to Err. Meanwhile the highest exit
 * status, the results files written and, with --summary, the CSV rows of the summary table are
 * kept. Finish then writes the table with one atomic replacement, unless it would land on one of
 * those results files, so every Emit has to come before it.
 */
#include "cli/run_output.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/output_guard.h"
#include "cli/run_summary.h"
#include "common/file_replace.h"
#include "common/parsers.h"

namespace nocturo {

namespace {

// A path as a JSON field Name; a path that is not UTF-8 (its stray bytes are shown as U+FFFD)
// also gets Name + "_base64" with its exact bytes, so that two such names stay apart.
void AddPath(TJson& Line, const std::string& Name, const std::optional<std::string>& Path) {
  // A missing path becomes JSON null.
  Line[Name] = Path ? TJson(*Path) : TJson(nullptr);
  if (Path && !IsValidUtf8(*Path)) Line[Name + "_base64"] = Base64(*Path);
}

std::string JsonLine(const TCliRequest& Request, const TRunRecord& Record) {
  TJson Messages = TJson::array();
  for (const TCliMessage& Message : Record.Messages)
    Messages.push_back({{"caption", Message.Caption}, {"text", Message.Text}});
  TJson Line = TJson::object();
  AddPath(Line, "file", Record.File);
  // Check is dereferenced here and in the constructor: TBatchOutput serves RunCheck requests,
  // whose Check names the check.
  Line["check"] = Request.Check->Command;
  Line["exit_status"] = Record.Exit;
  AddPath(Line, "results_file", Record.ResultsFile);
  Line["messages"] = std::move(Messages);
  Line["summary"] = Record.Summary;
  // An indent of -1 keeps the record on one line, and the replace handler writes invalid UTF-8 as
  // U+FFFD instead of throwing.
  return Line.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::string SummaryTableRow(const std::vector<std::string>& Fields) {
  std::string Row;
  for (const std::string& Field : Fields) {
    if (!Row.empty()) Row += ',';
    Row += CsvField(Field);
  }
  // Each field is quoted by CsvField as needed, and rows end with CRLF.
  return Row + "\r\n";
}

// Writes the summary table; the message to show when it could not be written.
std::optional<std::string> WriteSummaryTable(const std::string& Path, const std::string& Table) {
  const auto Error = WriteFileAtomically(AbsolutePath(Path), Table);
  if (!Error) return std::nullopt;
  return "nocturo-cli: cannot write the summary \"" + Path + "\": " + *Error;
}

}  // namespace

TBatchOutput::TBatchOutput(const TCliRequest& Request, std::ostream& Out, std::ostream& Err)
    : Request(Request), Out(Out), Err(Err), Columns(SummaryColumns(Request.Check->Kind)) {
  if (!Request.SummaryPath) return;
  std::vector<std::string> Header = {"file", "exit_status", "results_file"};
  Header.insert(Header.end(), Columns.begin(), Columns.end());
  Table = SummaryTableRow(Header);
}

void TBatchOutput::Emit(std::size_t Index, const TRunRecord& Record) {
  const std::string& File = Request.Files[Index];
  // A one-file batch prints its bare report without a frame.
  const bool Several = Request.Files.size() > 1;
  if (Request.Json) {
    Out << JsonLine(Request, Record) << '\n';
  } else if (Several) {
    Out << "==> " << File << " <==\n" << Record.Out << '\n';
  } else {
    Out << Record.Out;
  }
  // Flushed per record, so each report appears as soon as its run is emitted.
  Out.flush();
  if (!Record.Err.empty()) {
    if (Several) Err << "==> " << File << " <==\n";
    Err << Record.Err;
  }
  // Records with statuses 0, 2 and 1 leave Exit at 2.
  Exit = std::max(Exit, Record.Exit);
  if (Record.ResultsFile) ResultsFiles.push_back(*Record.ResultsFile);
  if (Request.SummaryPath) {
    std::vector<std::string> Row = {Record.File, std::to_string(Record.Exit),
                                    Record.ResultsFile.value_or("")};
    for (const std::string& Column : Columns) Row.push_back(SummaryCell(Record.Summary, Column));
    Table += SummaryTableRow(Row);
  }
}

int TBatchOutput::Finish() {
  if (!Request.SummaryPath) return Exit;
  // Checked only here, because the results files are known only once every run has ended; a
  // refused table is not written, and Exit rises to at least kExitUsage.
  if (IsSameFileAsAny(*Request.SummaryPath, ResultsFiles)) {
    Err << "nocturo-cli: " << OverwriteRefusal("--summary", *Request.SummaryPath) << '\n';
    Exit = std::max<int>(Exit, kExitUsage);
  } else if (const auto Failure = WriteSummaryTable(*Request.SummaryPath, Table)) {
    Err << *Failure << '\n';
    // A failed write raises Exit to at least kExitNotSaved.
    Exit = std::max<int>(Exit, kExitNotSaved);
  }
  return Exit;
}

}  // namespace nocturo
