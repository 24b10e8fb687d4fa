#pragma once

// What the Windows halves of the operating-system layer share; included by them alone.

#include <windows.h>

#include <string>
#include <string_view>

namespace nocturo {

// File names are UTF-8 inside the program and UTF-16 at the system's calls.
std::wstring WideFromUtf8(std::string_view Text);
std::string Utf8FromWide(std::wstring_view Text);

// The text of a failed system call's error, mapped to the texts the POSIX build shows for the
// same failures ("Access denied", "Disk Full", "File not found"); the system's own text otherwise.
std::string WindowsErrorText(DWORD Error);

// Creates the new temporary file Path for writing and registers it for the life of the object,
// so that Ctrl-C, Ctrl-Break or the console's closing removes it before the program ends. Both
// happen under the lock the console handler takes for good, so no file is created after the
// handler has looked. File is INVALID_HANDLE_VALUE and Error the reason when it was not created.
class TTemporaryPathRegistration {
 public:
  explicit TTemporaryPathRegistration(const std::wstring& Path);
  ~TTemporaryPathRegistration();
  TTemporaryPathRegistration(const TTemporaryPathRegistration&) = delete;
  TTemporaryPathRegistration& operator=(const TTemporaryPathRegistration&) = delete;

  HANDLE File = INVALID_HANDLE_VALUE;  // owned by the caller, who closes it
  DWORD Error = ERROR_SUCCESS;

 private:
  std::wstring Path;
};

// The console control handler that InstallTemporaryFileCleanup installs: removes the registered
// files and leaves the event to the next handler (the system's ends the program).
BOOL WINAPI RemoveTemporaryFilesOnConsoleEvent(DWORD Event);

}  // namespace nocturo
