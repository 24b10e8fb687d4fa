#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

// What the page's worker asks of the core: the header scan of a chosen recording, and a run of a
// check or of detectability on it, each as the runner does them (cli/batch_runner.cpp), so that
// reports and results files are the runner's byte for byte. Requests and answers are JSON; the
// recording and every file a run writes are files of the module's memory file system.

namespace nocturo::web {

using TJson = nlohmann::ordered_json;

// The chart series of the last run, handed to the page as arrays of doubles; a chart names a
// series by its index here.
using TSeriesStore = std::vector<std::vector<double>>;

// What the page needs to know before any file: the version, the checks with their prompts,
// results and help documents, the objects each reads, the detectability settings' defaults.
TJson PageInfo();

// {"file", "size"}: the header scan of the file, as Confirm makes it: whether it is recognised
// (else the box to show), its format and its apertures. A file beyond what the core reads is
// refused by its size, before anything is read.
TJson ScanRecording(const TJson& Request);

// {"check", "file", "parameter", "separator", "objects": [...], "detectability": {...}}: one run
// as the runner makes it. The answer holds the outcome, the report, the results file's path,
// the boxes and warnings, a failure's text and the chart, whose series go to Series. Progress
// is told the share of detectability's trials done.
TJson RunRequest(const TJson& Request, TSeriesStore& Series,
                 const std::function<void(double)>& Progress);

}  // namespace nocturo::web
