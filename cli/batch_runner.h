#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_descriptor.h"
#include "cli/cli_exit.h"
#include "cli/cli_options.h"
#include "cli/cli_platform.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"

namespace nocturo {

// What one run gave: its output, its status and what the JSON record tells of it.
struct TRunRecord {
  int Exit = kExitFailed;
  std::string Out;
  std::string Err;
  std::string File;  // absolute
  std::optional<std::string> ResultsFile;
  std::vector<TCliMessage> Messages;
  TJson Summary;
  std::optional<TCheckFigure> Figure;
};

// Receives the record of the run of Request.Files[Index].
using TEmitRecord = std::function<void(std::size_t Index, TRunRecord& Record)>;

// Runs every file of Request through its check and hands each record to Emit in the order of the
// files, as soon as it and every earlier one are done. LocaleSeparator is the thousands separator
// used unless the request names one. With several jobs the runs go in parallel, but what they
// write is what runs one after another would write. Progress, when given, shows how far
// detectability's trials are.
void RunAll(const TCliRequest& Request, const std::string& LocaleSeparator, const TEmitRecord& Emit,
            TProgressLine* Progress = nullptr);

}  // namespace nocturo
