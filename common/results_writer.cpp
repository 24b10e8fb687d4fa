#include "results_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

// Writes Text then CR LF to an open descriptor and closes it; the error text on failure.
std::optional<std::string> WriteAndClose(int Fd, std::string_view Text) {
  const bool Written = WriteAll(Fd, Text) && WriteAll(Fd, kCrLf);
  const int WriteError = errno;
  const bool Closed = ::close(Fd) == 0;
  if (!Written) return FileErrorText(WriteError);
  if (!Closed) return FileErrorText(errno);
  return std::nullopt;
}

bool FileExists(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

std::optional<std::string> AppendOnce(std::string_view Text, const std::string& Path) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (Fd < 0) return FileErrorText(errno);
  return WriteAndClose(Fd, Text);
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

bool AppendResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path) {
  if (!FileExists(Path)) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      if (const auto Error = WriteAndClose(Fd, Text)) {
        ::unlink(Path.c_str());  // it was ours and is incomplete: the next run starts it afresh
        Platform.ShowPlainMessage(CreateErrorMessage(*Error));
        return false;
      }
      return true;
    }
    if (errno != EEXIST) {
      Platform.ShowPlainMessage(CreateErrorMessage(FileErrorText(errno)));
      return false;
    }
    // Another program created it meanwhile: add to it like any existing file.
  }
  for (;;) {
    const auto Error = AppendOnce(Text, Path);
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
  const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  std::string Template = Folder + "." + Name + ".XXXXXX";
  std::vector<char> TempPath(Template.begin(), Template.end());
  TempPath.push_back('\0');

  const int Fd = ::mkstemp(TempPath.data());
  if (Fd < 0) return FileErrorText(errno);
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat Existing {};
  if (::stat(Path.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode)) {
    ::fchmod(Fd, Existing.st_mode & 07777);
  } else {
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Fd, 0666 & ~Mask);
  }
  // No fsync: the rename is what protects the earlier content from a failed write, and
  // forcing every results file to the disk would cost more than the whole check.
  const bool Written = WriteAll(Fd, Content);
  int Error = errno;
  const bool Closed = ::close(Fd) == 0;
  if (Written && !Closed) Error = errno;
  if (!Written || !Closed || ::rename(TempPath.data(), Path.c_str()) != 0) {
    if (Written && Closed) Error = errno;
    ::unlink(TempPath.data());
    return FileErrorText(Error);
  }
  return std::nullopt;
}

}  // namespace nocturo
