// A run caught in the middle of a rewrite, for the Ctrl-C test: holds the temporary file argv[1]
// open and registered, writes part of it, creates argv[2] to say so, then waits to be ended.
// With --call-handler as argv[3] it runs the console handler itself and ends as the system's
// default handler does, for where no console event can be sent.
#include <string>

#include "common/system_console.h"
#include "common/system_windows.h"
#include "common/temporary_files.h"

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments = nocturo::ProgramArguments(argc, argv);
  if (Arguments.size() < 2) return 2;
  nocturo::InstallTemporaryFileCleanup();
  const nocturo::TTemporaryPathRegistration Temporary(nocturo::WideFromUtf8(Arguments[0]));
  if (Temporary.File == INVALID_HANDLE_VALUE) return 3;
  const std::string Part(1 << 16, 'x');
  DWORD Written = 0;
  ::WriteFile(Temporary.File, Part.data(), static_cast<DWORD>(Part.size()), &Written, nullptr);
  const HANDLE Ready = ::CreateFileW(nocturo::WideFromUtf8(Arguments[1]).c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::CloseHandle(Ready);
  if (Arguments.size() > 2 && Arguments[2] == "--call-handler") {
    nocturo::RemoveTemporaryFilesOnConsoleEvent(CTRL_C_EVENT);
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  ::Sleep(60000);
  return 4;
}
