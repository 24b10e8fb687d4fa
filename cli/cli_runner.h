#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_exit.h"

namespace nocturo {

// Runs nocturo-cli with Arguments (without the program name). LocaleSeparator is the thousands
// separator of the process locale, used unless --thousands-separator is given.
int RunNocturoCli(const std::vector<std::string>& Arguments, const std::string& LocaleSeparator,
                  std::ostream& Out, std::ostream& Err);

}  // namespace nocturo
