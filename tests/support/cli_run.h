#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"

namespace nocturo::test {

// What one run of nocturo-cli gave back.
struct TCliRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Runs nocturo-cli in this process with its output captured; tests linking this also link
// nocturo_cli_lib.
inline TCliRun RunCli(const std::vector<std::string>& Arguments,
                      const std::string& LocaleSeparator = "") {
  std::ostringstream Out, Err;
  const int Exit = RunNocturoCli(Arguments, LocaleSeparator, Out, Err);
  return {Exit, Out.str(), Err.str()};
}

}  // namespace nocturo::test
