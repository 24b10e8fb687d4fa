/*
 * Passes console work straight to POSIX: no stream setup, the arguments copied as given without
 * the program name, and output written with one write call.
 */
#include <unistd.h>

#include "common/system_console.h"

namespace nocturo {

void PrepareStandardStreams() {}

std::vector<std::string> ProgramArguments(int Count, char** Values) {
  return std::vector<std::string>(Values + 1, Values + Count);
}

long WriteStandardOutput(const char* Data, std::size_t Size) {
  return ::write(STDOUT_FILENO, Data, Size);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace nocturo
