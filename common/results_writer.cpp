#include "results_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "file_descriptor.h"
#include "file_errors.h"

namespace nocturo {

namespace {

constexpr std::string_view kCrLf = "\r\n";
const std::string kCloseItAdvice = "\n\nCheck if the Results file is open.\nClose it and click OK.";

// Writes every byte or fails with errno set.
bool WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

// Creates a new file with a short random name in Folder ("" for the working directory): any
// results name that fits the file-name limit can then be written through it. Created with 0666
// so that the umask applies as to any new file.
std::optional<std::string> CreateTemporaryBeside(const std::string& Folder, TFileDescriptor& File,
                                                 std::string& TempPath) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempPath = Folder + ".nocturo-";
    for (int I = 0; I < 8; ++I) TempPath += kLetters[Random() % kLetters.size()];
    const int Fd = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      File.Reset(Fd);
      return std::nullopt;
    }
    if (errno != EEXIST) return FileErrorText(errno);
  }
  return FileErrorText(EEXIST);
}

bool FileExists(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

// Adds one record at the end of an open file, as a single write under an exclusive lock: the
// header goes in front when the file is empty, and two programs appending at once can neither
// both write the header nor interleave their rows. A failed or short write cuts the file back
// to its earlier size, so it never keeps a partial row.
std::optional<std::string> AppendLocked(int Fd, std::string_view Header, std::string_view Text) {
  while (::flock(Fd, LOCK_EX) != 0)
    if (errno != EINTR) return FileErrorText(errno);
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) return FileErrorText(errno);
  std::string Record;
  Record.reserve(Header.size() + Text.size() + kCrLf.size());
  if (Info.st_size == 0) Record.append(Header);
  Record.append(Text).append(kCrLf);

  ssize_t Written;
  do {
    Written = ::write(Fd, Record.data(), Record.size());
  } while (Written < 0 && errno == EINTR);
  if (Written == static_cast<ssize_t>(Record.size())) return std::nullopt;
  // A short write sets no errno: the disk or the file-size limit stopped it.
  const int Error = Written < 0 ? errno : ENOSPC;
  if (Written > 0 && S_ISREG(Info.st_mode)) (void)::ftruncate(Fd, Info.st_size);
  return FileErrorText(Error);
}

std::optional<std::string> AppendOnce(std::string_view Header, std::string_view Text,
                                      const std::string& Path) {
  TFileDescriptor File(::open(Path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (File.Get() < 0) return FileErrorText(errno);
  if (auto Error = AppendLocked(File.Get(), Header, Text)) return Error;
  return File.Close();
}

}  // namespace

std::string AppendErrorMessage(const std::string& ErrorText) {
  if (ErrorText == "Access denied")
    return "Append file handling error occurred.\nDetails: " + ErrorText + kCloseItAdvice;
  return "Append\nFile handling error occurred. Details: " + ErrorText;
}

std::string CreateErrorMessage(const std::string& ErrorText) {
  return "Rewrite\nFile handling error occurred. Details: \n" + ErrorText;
}

std::string RewriteErrorMessage(const std::string& ErrorText) {
  if (ErrorText == "Access denied")
    return "Rewrite file handling error occurred.\nDetails: " + ErrorText + kCloseItAdvice;
  return "Rewrite\nFile handling error occurred. Details: " + ErrorText;
}

bool AppendResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path,
                       std::string_view Header) {
  if (!FileExists(Path)) {
    TFileDescriptor File(
        ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
    if (File.Get() >= 0) {
      // A failure leaves the new file empty rather than removing it: another program may be
      // waiting to append to it. An empty file gets the header with the next row.
      auto Error = AppendLocked(File.Get(), Header, Text);
      if (!Error) Error = File.Close();
      if (!Error) return true;
      Platform.ShowPlainMessage(CreateErrorMessage(*Error));
      return false;
    }
    if (errno != EEXIST) {
      Platform.ShowPlainMessage(CreateErrorMessage(FileErrorText(errno)));
      return false;
    }
    // Another program created it meanwhile: add to it like any existing file.
  }
  for (;;) {
    const auto Error = AppendOnce(Header, Text, Path);
    if (!Error) return true;
    if (Platform.AskRetry(AppendErrorMessage(*Error), "", TMessageIcon::None) ==
        TRetryAnswer::Cancel)
      return false;
  }
}

bool RewriteResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path) {
  std::string Content;
  Content.reserve(Text.size() + kCrLf.size());
  Content.append(Text).append(kCrLf);
  for (;;) {
    const auto Error = WriteFileAtomically(Path, Content);
    if (!Error) return true;
    if (Platform.AskRetry(RewriteErrorMessage(*Error), "", TMessageIcon::None) ==
        TRetryAnswer::Cancel)
      return false;
  }
}

std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Content) {
  const std::size_t Slash = Path.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "" : Path.substr(0, Slash + 1);
  // A file its owner made read-only is not replaced behind their back, although the folder
  // would let the rename through.
  if (::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return FileErrorText(errno);
  TFileDescriptor File(-1);
  std::string TempPath;
  if (auto Error = CreateTemporaryBeside(Folder, File, TempPath)) return Error;
  // Keep the permissions of the file being replaced; a new file has those the umask leaves.
  struct stat Existing {};
  if (::stat(Path.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode))
    ::fchmod(File.Get(), Existing.st_mode & 07777);
  // No fsync: the rename is what protects the earlier content from a failed write, and
  // forcing every results file to the disk would cost more than the whole check.
  std::optional<std::string> Error;
  if (!WriteAll(File.Get(), Content)) Error = FileErrorText(errno);
  if (auto Closing = File.Close(); !Error) Error = Closing;
  if (!Error && ::rename(TempPath.c_str(), Path.c_str()) != 0) Error = FileErrorText(errno);
  if (Error) {
    ::unlink(TempPath.c_str());
    return Error;
  }
  return std::nullopt;
}

}  // namespace nocturo
