#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_descriptor.h"
#include "checks/detectability/detectability_request.h"
#include "common/chart_size.h"

namespace nocturo {

// What a command line asks the runner to do.
enum class TCliAction : std::uint8_t { Help, Version, RunCheck, Info };

struct TCliRequest {
  TCliAction Action = TCliAction::Help;
  const TCheckDescriptor* Check = nullptr;  // the check to run, for RunCheck
  std::string HelpCommand;    // for Help: the check or info whose help is asked; empty: all
  std::string Parameter;      // the check's parameter as typed: the check reads it
  TDetRequest Detectability;  // a detectability run's other settings, read
  // The apertures of a PyMovie file the check reads, by name (--objects), in the order of its
  // objects; empty: objects 1, 2, 3 in their order.
  std::vector<std::string> Objects;
  std::optional<std::string> Separator;
  std::vector<std::string> Files;
  unsigned Jobs = 1;  // 0: one per CPU
  bool Json = false;
  std::optional<std::string> SummaryPath;
  std::optional<std::string> ChartPath;
  TChartSize ChartSize;
};

// A command line the runner refuses; the text names the option or argument concerned.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads Arguments (without the program name, at least one): one check with its parameter, the
// shared options and the FILEs, or info and its FILE, or --help or --version. Throws TUsageError
// for a wrong command line, which includes a summary or chart that would replace a file the runs
// read or write.
TCliRequest ParseCliArguments(const std::vector<std::string>& Arguments);

// The text of --help: every check with its parameter, the options, the batch framing and the
// exit statuses.
std::string CliUsage();

// The text of "COMMAND --help": the synopsis of that check or of info, its options and the exit
// statuses.
std::string CommandUsage(std::string_view Command);

}  // namespace nocturo
