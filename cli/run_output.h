#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/cli_options.h"

namespace nocturo {

// What the runs of a check request show, record by record in the order of the files: the reports
// (framed by "==> FILE <==" and an empty line when there are several files) or one JSON line per
// file on Out, each run's messages on Err (framed alike), and the summary table at the end.
class TBatchOutput {
 public:
  TBatchOutput(const TCliRequest& Request, std::ostream& Out, std::ostream& Err);

  void Emit(std::size_t Index, const TRunRecord& Record);
  // Writes the summary table, when asked for; the exit status of the whole request.
  int Finish();

 private:
  const TCliRequest& Request;
  std::ostream& Out;
  std::ostream& Err;
  std::vector<std::string> Columns;       // the summary table's figures
  std::string Table;                      // the summary table so far
  std::vector<std::string> ResultsFiles;  // the summary must not replace one
  int Exit = kExitOk;
};

}  // namespace nocturo
