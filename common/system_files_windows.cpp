/*
 * Carries out the file services on Windows, turning UTF-8 names into UTF-16 for each system call.
 * THandle closes every handle on each way out. Appending and creating both end in AppendLocked,
 * which locks the whole file, writes at the size found and cuts back a failed write. IdentityOf
 * tells files apart by volume serial and file index, and tells a new file by its folder's identity
 * and its lowercased name.
 */
#include "common/system_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_errors.h"
#include "common/nocturo_error.h"
#include "common/paths.h"
#include "common/system_windows.h"

namespace nocturo {

namespace {

// Closes a handle on every way out.
class THandle {
 public:
  explicit THandle(HANDLE Value) : Value(Value) {}
  ~THandle() {
    if (Valid()) ::CloseHandle(Value);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  bool Valid() const { return Value != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return Value; }
  HANDLE Release() { return std::exchange(Value, INVALID_HANDLE_VALUE); }
  // Closes now; the error text when the system reports a failure.
  std::optional<std::string> Close() {
    // The handle is released first, so the destructor never closes it again, whether or not
    // CloseHandle succeeds.
    if (!::CloseHandle(Release())) return WindowsErrorText(::GetLastError());
    return std::nullopt;
  }

 private:
  HANDLE Value;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void ThrowReadError(const std::string& Path, const std::string& Error) {
  throw TNocturoError("Cannot read the file \"" + Path + "\": " + Error);
}

// Adds one record at the end of an open file under an exclusive lock of the whole file; a failed
// or short write cuts the file back to its earlier size.
std::optional<std::string> AppendLocked(HANDLE File, std::string_view Header,
                                        std::string_view Text) {
  OVERLAPPED Whole{};
  // Locking MAXDWORD low and high bytes from offset 0 covers the whole file; without
  // LOCKFILE_FAIL_IMMEDIATELY the call waits for other locks.
  if (!::LockFileEx(File, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &Whole))
    return WindowsErrorText(::GetLastError());
  std::optional<std::string> Error;
  LARGE_INTEGER Size{};
  // The size is read under the lock, so of two appenders only the first into an empty file writes
  // Header.
  if (!::GetFileSizeEx(File, &Size)) {
    Error = WindowsErrorText(::GetLastError());
  } else {
    const std::string Record = AppendedRecord(Size.QuadPart == 0, Header, Text);
    OVERLAPPED AtEnd{};
    // Writing at an explicit offset equal to the size found puts the record at the end, whatever
    // the file pointer says.
    AtEnd.Offset = Size.LowPart;
    AtEnd.OffsetHigh = static_cast<DWORD>(Size.HighPart);
    DWORD Written = 0;
    // A success that wrote fewer bytes than the record is reported as ERROR_DISK_FULL.
    if (!::WriteFile(File, Record.data(), static_cast<DWORD>(Record.size()), &Written, &AtEnd))
      Error = WindowsErrorText(::GetLastError());
    else if (Written != Record.size())
      Error = WindowsErrorText(ERROR_DISK_FULL);
    // The file is cut back to its old size to drop a partial row. Nothing is cut when nothing was
    // written, or when moving the pointer fails.
    if (Error && Written > 0 && ::SetFilePointerEx(File, Size, nullptr, FILE_BEGIN))
      ::SetEndOfFile(File);
  }
  ::UnlockFileEx(File, 0, MAXDWORD, MAXDWORD, &Whole);
  return Error;
}

// The volume and file index of the file or folder at Path.
std::optional<TFileIdentity> IdentityOfExisting(const std::wstring& Path) {
  // Access 0 reads only the file's information. FILE_FLAG_BACKUP_SEMANTICS lets a folder open too,
  // which a new file's parent needs.
  THandle File(::CreateFileW(Path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION Info{};
  if (!File.Valid() || !::GetFileInformationByHandle(File.Get(), &Info)) return std::nullopt;
  // The halves join as high << 32 | low; for example, high 1 and low 5 give 4294967301.
  return TFileIdentity{Info.dwVolumeSerialNumber,
                       (std::uint64_t{Info.nFileIndexHigh} << 32) | Info.nFileIndexLow,
                       {}};
}

}  // namespace

std::wstring WideFromUtf8(std::string_view Text) {
  if (Text.empty()) return {};
  // The first call, with no buffer, returns the UTF-16 length needed; the second fills a string of
  // exactly that length.
  const int Length =
      ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(),
                        Length);
  return Wide;
}

std::string Utf8FromWide(std::wstring_view Text) {
  if (Text.empty()) return {};
  const int Length = ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string Narrow(static_cast<std::size_t>(Length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Narrow.data(),
                        Length, nullptr, nullptr);
  return Narrow;
}

const std::string_view kPathSeparators = "/\\";

TReadableFile::TReadableFile(const std::string& Path) : Path(Path) {
  const std::wstring Wide = WideFromUtf8(Path);
  const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
  // A folder is refused up front with the EISDIR text, not the system's error from opening it.
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
    ThrowReadError(Path, FileErrorText(EISDIR));
  THandle File(::CreateFileW(Wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!File.Valid()) ThrowReadError(Path, WindowsErrorText(::GetLastError()));
  // Only files on a disk are read: a pipe would wait for a writer, a device never end.
  if (::GetFileType(File.Get()) != FILE_TYPE_DISK)
    throw TNocturoError("Cannot read the file \"" + Path + "\": it is not a regular file.");
  LARGE_INTEGER Size{};
  if (!::GetFileSizeEx(File.Get(), &Size)) ThrowReadError(Path, WindowsErrorText(::GetLastError()));
  Bytes = static_cast<std::uint64_t>(Size.QuadPart);
  // Ownership passes to the object, and the destructor wraps the handle in a THandle again to
  // close it.
  Handle = reinterpret_cast<std::intptr_t>(File.Release());
}

TReadableFile::~TReadableFile() {
  THandle Closing(reinterpret_cast<HANDLE>(Handle));
}

std::size_t TReadableFile::ReadUpTo(char* Buffer, std::size_t Capacity) {
  std::size_t Size = 0;
  while (Size < Capacity) {
    // ReadFile takes a DWORD count, so each call asks for at most 1 << 30 bytes, and a larger
    // Capacity takes several calls.
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Capacity - Size, 1U << 30));
    DWORD Got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(Handle), Buffer + Size, Chunk, &Got, nullptr))
      ThrowReadError(Path, WindowsErrorText(::GetLastError()));
    if (Got == 0) break;
    Size += Got;
  }
  return Size;
}

bool RegularFileExists(const std::string& Path) {
  const DWORD Attributes = ::GetFileAttributesW(WideFromUtf8(Path).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> AppendRecord(const std::string& Path, std::string_view Header,
                                        std::string_view Text) {
  // Windows refuses to open a folder for writing as it refuses access; say what it is.
  const DWORD Attributes = ::GetFileAttributesW(WideFromUtf8(Path).c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FileErrorText(EISDIR);
  // A read-only file is refused even to an administrator, whom the system would let through.
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY))
    return WindowsErrorText(ERROR_ACCESS_DENIED);
  THandle File(::CreateFileW(WideFromUtf8(Path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) return WindowsErrorText(::GetLastError());
  if (auto Error = AppendLocked(File.Get(), Header, Text)) return Error;
  return File.Close();
}

bool CreateWithRecord(const std::string& Path, std::string_view Header, std::string_view Text,
                      std::optional<std::string>& Error) {
  THandle File(::CreateFileW(WideFromUtf8(Path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) {
    const DWORD Failure = ::GetLastError();
    // Either code means the name is taken, and false sends the caller to the append path.
    if (Failure == ERROR_FILE_EXISTS || Failure == ERROR_ALREADY_EXISTS) return false;
    // A folder of that name: the append that follows tells what it is.
    const DWORD Attributes = ::GetFileAttributesW(WideFromUtf8(Path).c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    Error = WindowsErrorText(Failure);
    return true;
  }
  Error = AppendLocked(File.Get(), Header, Text);
  // Close can fail after a good write; its error is then reported, with the record already in the
  // file.
  if (!Error) Error = File.Close();
  return true;
}

std::optional<TFileIdentity> IdentityOf(const std::string& Path) {
  namespace fs = std::filesystem;
  if (auto Existing = IdentityOfExisting(WideFromUtf8(Path))) return Existing;
  // A file not there yet: its folder and its name, which Windows compares without case.
  std::error_code Error;
  // lexically_normal folds "." and ".." without touching the disk; for example, C:\data\..\out.csv
  // becomes C:\out.csv.
  const fs::path Absolute = fs::absolute(PathFromUtf8(Path), Error).lexically_normal();
  const fs::path Name = Absolute.filename();
  // A path ending in a separator, ".", or ".." names no file to create, so it has no identity.
  if (Error || Name.empty() || Name == "." || Name == "..") return std::nullopt;
  auto Folder = IdentityOfExisting(Absolute.parent_path().wstring());
  if (!Folder) return std::nullopt;
  std::wstring LowerName = Name.wstring();
  ::CharLowerBuffW(LowerName.data(), static_cast<DWORD>(LowerName.size()));
  // The name is lowercased so that two spellings differing only in case give equal identities.
  Folder->NewName = Utf8FromWide(LowerName);
  return Folder;
}

}  // namespace nocturo
