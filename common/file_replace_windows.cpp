#include "common/file_replace.h"

#include <cerrno>
#include <random>

#include "common/file_errors.h"
#include "common/system_windows.h"

namespace nocturo {

namespace {

// The folder part of Path with its final separator, or "" for the working directory.
std::wstring FolderOf(const std::wstring& Path) {
  const std::size_t Slash = Path.find_last_of(L"/\\:");
  return Slash == std::wstring::npos ? std::wstring() : Path.substr(0, Slash + 1);
}

std::wstring TemporaryName(std::random_device& Random) {
  static constexpr std::wstring_view kLetters = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring Name = L".nocturo-";
  for (int I = 0; I < 8; ++I) Name += kLetters[Random() % kLetters.size()];
  return Name;
}

// Writes every byte; the error text otherwise.
std::optional<std::string> WriteAll(HANDLE File, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Bytes.size(), 1U << 30));
    DWORD Written = 0;
    if (!::WriteFile(File, Bytes.data(), Chunk, &Written, nullptr))
      return WindowsErrorText(::GetLastError());
    if (Written == 0) return WindowsErrorText(ERROR_DISK_FULL);
    Bytes.remove_prefix(Written);
  }
  return std::nullopt;
}

// The content goes to a temporary file of the target's folder, moved over the target once
// complete and closed; removed on failure.
std::optional<std::string> ReplaceThroughTemporaryFile(const std::wstring& Target,
                                                       std::string_view Content) {
  const std::wstring Folder = FolderOf(Target);
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::wstring Temporary = Folder + TemporaryName(Random);
    const TTemporaryPathRegistration Registration(Temporary);
    if (Registration.File == INVALID_HANDLE_VALUE) {
      if (Registration.Error == ERROR_FILE_EXISTS) continue;
      return WindowsErrorText(Registration.Error);
    }
    auto Error = WriteAll(Registration.File, Content);
    if (!::CloseHandle(Registration.File) && !Error) Error = WindowsErrorText(::GetLastError());
    if (!Error && !::MoveFileExW(Temporary.c_str(), Target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      Error = WindowsErrorText(::GetLastError());
    if (Error) ::DeleteFileW(Temporary.c_str());
    return Error;
  }
  return FileErrorText(EEXIST);
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Content) {
  const std::wstring Target = WideFromUtf8(Path);
  const DWORD Attributes = ::GetFileAttributesW(Target.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD Error = ::GetLastError();
    if (Error != ERROR_FILE_NOT_FOUND) return WindowsErrorText(Error);
  } else if (Attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return FileErrorText(EISDIR);
  } else if (Attributes & FILE_ATTRIBUTE_READONLY) {
    // A file its owner made read-only is not replaced behind their back.
    return WindowsErrorText(ERROR_ACCESS_DENIED);
  }
  return ReplaceThroughTemporaryFile(Target, Content);
}

}  // namespace nocturo
