#include "common/file_errors.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/system_windows.h"

namespace nocturo {

std::string SystemErrorText(int Error) {
  char Buffer[256];
  if (::strerror_s(Buffer, sizeof Buffer, Error) == 0) return Buffer;
  return "Error " + std::to_string(Error);
}

std::string WindowsErrorText(DWORD Error) {
  switch (Error) {
    // Another program holding the file open without sharing it is refused access, as the
    // writers' retry message expects.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return "Access denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "Disk Full";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "File not found";
    case ERROR_DIRECTORY:
      return FileErrorText(EISDIR);
    default:
      break;
  }
  wchar_t* Text = nullptr;
  const DWORD Length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Error, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::wstring_view Wide(Text ? Text : L"", Length);
  // The system's texts end with a full stop and a line break; the POSIX texts have neither.
  while (!Wide.empty() && (Wide.back() == L'\n' || Wide.back() == L'\r' || Wide.back() == L' ' ||
                           Wide.back() == L'.'))
    Wide.remove_suffix(1);
  std::string Result = Utf8FromWide(Wide);
  if (Text) ::LocalFree(Text);
  return Result.empty() ? "Error " + std::to_string(Error) : Result;
}

}  // namespace nocturo
