#include "common/results_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/file_errors.h"

namespace nocturo {

namespace {

constexpr std::string_view kCrLf = "\r\n";
const std::string kCloseItAdvice = "\n\nCheck if the Results file is open.\nClose it and click OK.";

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

std::string WithFailedFileLine(std::string Message, const std::string& Path) {
  std::error_code Error;
  const std::filesystem::path Full = std::filesystem::absolute(Path, Error);
  return Message.append(1, '\n').append(Error ? Path : Full.string());
}

bool WriteWithRetries(IPlatform& Platform, const std::function<std::optional<std::string>()>& Write,
                      const TRetryQuestion& Question) {
  for (;;) {
    const auto Error = Write();
    if (!Error) return true;
    if (Platform.AskRetry(Question.Message(*Error), Question.Caption, Question.Icon) ==
        TRetryAnswer::Cancel)
      return false;
  }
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
      Platform.ShowPlainMessage(WithFailedFileLine(CreateErrorMessage(*Error), Path));
      return false;
    }
    if (errno != EEXIST) {
      Platform.ShowPlainMessage(WithFailedFileLine(CreateErrorMessage(FileErrorText(errno)), Path));
      return false;
    }
    // Another program created it meanwhile: add to it like any existing file.
  }
  const auto Message = [&Path](const std::string& Error) {
    return WithFailedFileLine(AppendErrorMessage(Error), Path);
  };
  return WriteWithRetries(Platform, [&] { return AppendOnce(Header, Text, Path); },
                          {Message, "", TMessageIcon::None});
}

bool RewriteResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path) {
  std::string Content;
  Content.reserve(Text.size() + kCrLf.size());
  Content.append(Text).append(kCrLf);
  const auto Message = [&Path](const std::string& Error) {
    return WithFailedFileLine(RewriteErrorMessage(Error), Path);
  };
  return WriteWithRetries(Platform, [&] { return WriteFileAtomically(Path, Content); },
                          {Message, "", TMessageIcon::None});
}

}  // namespace nocturo
