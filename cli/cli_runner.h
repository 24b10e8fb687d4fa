#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_exit.h"

namespace nocturo {

// Runs nocturo-cli with Arguments (without the program name). LocaleSeparator is the thousands
// separator of the process locale, used unless --thousands-separator is given. Terminal, when
// given (standard error is a terminal), also shows how far detectability's trials are.
int RunNocturoCli(const std::vector<std::string>& Arguments, const std::string& LocaleSeparator,
                  std::ostream& Out, std::ostream& Err, std::ostream* Terminal = nullptr);

}  // namespace nocturo
