#include "common/temporary_files.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "common/system_windows.h"

namespace nocturo {

namespace {

// The console handler runs in a thread of its own, so a lock guards the list. Once the handler
// has taken it, it keeps it: the program is ending, and no rewrite may create another file.
std::mutex& RegistryLock() {
  static std::mutex Lock;
  return Lock;
}

std::vector<std::wstring>& Registered() {
  static std::vector<std::wstring> Paths;
  return Paths;
}

}  // namespace

BOOL WINAPI RemoveTemporaryFilesOnConsoleEvent(DWORD) {
  RegistryLock().lock();
  // A file still open for writing is shared for deletion: it goes once its handle is closed,
  // which the program's end does.
  for (const std::wstring& Path : Registered()) ::DeleteFileW(Path.c_str());
  return FALSE;  // the next handler, the system's, ends the program
}

void InstallTemporaryFileCleanup() {
  static std::once_flag Once;
  std::call_once(Once, [] { ::SetConsoleCtrlHandler(RemoveTemporaryFilesOnConsoleEvent, TRUE); });
}

TTemporaryPathRegistration::TTemporaryPathRegistration(const std::wstring& Path) : Path(Path) {
  const std::lock_guard Guard(RegistryLock());
  File = ::CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    Error = ::GetLastError();
    this->Path.clear();
    return;
  }
  Registered().push_back(Path);
}

TTemporaryPathRegistration::~TTemporaryPathRegistration() {
  if (Path.empty()) return;
  const std::lock_guard Guard(RegistryLock());
  auto& Paths = Registered();
  const auto Found = std::find(Paths.begin(), Paths.end(), Path);
  if (Found != Paths.end()) Paths.erase(Found);
}

}  // namespace nocturo
