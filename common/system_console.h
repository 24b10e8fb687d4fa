#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nocturo {

// The console part of the operating-system layer, for the runner's main(). The POSIX half is
// system_console_posix.cpp, the Windows half system_console_windows.cpp.

// Makes standard output and standard error carry the program's UTF-8 bytes unchanged: on Windows
// no LF becomes CR LF and a console shows UTF-8; on POSIX systems nothing needs doing.
void PrepareStandardStreams();

// The command line's arguments after the program's name, in UTF-8 (on Windows read as UTF-16,
// so that any file name comes through).
std::vector<std::string> ProgramArguments(int Count, char** Values);

// Writes up to Size bytes of Data to standard output: the number written, or -1 with errno set.
long WriteStandardOutput(const char* Data, std::size_t Size);

// Whether standard error is a terminal a person watches (progress is shown only there).
bool StandardErrorIsTerminal();

}  // namespace nocturo
