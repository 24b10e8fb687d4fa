#pragma once

namespace nocturo {

// Exit statuses of nocturo-cli; with several files, the highest of their runs'.
enum TCliExit : int {
  kExitOk = 0,        // the check ran to its report
  kExitFailed = 1,    // input refused or the run failed
  kExitUsage = 2,     // unknown check or option, missing FILE, a parameter the window refuses
  kExitNotSaved = 3,  // the results file could not be written
};

}  // namespace nocturo
