#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/system_console.h"
#include "common/system_windows.h"

namespace nocturo {

void PrepareStandardStreams() {
  // The reports' and results' bytes go out as they are, LF and UTF-8 alike.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> ProgramArguments(int Count, char** Values) {
  int WideCount = 0;
  wchar_t** Wide = ::CommandLineToArgvW(::GetCommandLineW(), &WideCount);
  if (!Wide) return std::vector<std::string>(Values + 1, Values + Count);
  std::vector<std::string> Arguments;
  for (int I = 1; I < WideCount; ++I) Arguments.push_back(Utf8FromWide(Wide[I]));
  ::LocalFree(Wide);
  return Arguments;
}

long WriteStandardOutput(const char* Data, std::size_t Size) {
  return ::_write(1, Data, static_cast<unsigned>(std::min<std::size_t>(Size, INT_MAX)));
}

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace nocturo
