#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nocturo {

// Exit statuses of nocturo-cli.
enum TCliExit : int {
  kExitOk = 0,        // the check ran to its report
  kExitFailed = 1,    // input refused or the run failed
  kExitUsage = 2,     // unknown check or option, missing FILE, a parameter the window refuses
  kExitNotSaved = 3,  // the results file could not be written
};

// Runs nocturo-cli with Arguments (without the program name). LocaleSeparator is the thousands
// separator of the process locale, used unless --thousands-separator is given.
int RunNocturoCli(const std::vector<std::string>& Arguments, const std::string& LocaleSeparator,
                  std::ostream& Out, std::ostream& Err);

std::string CliUsage();

}  // namespace nocturo
