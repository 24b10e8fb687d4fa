/*
 * Builds the results files' error messages and writes the files. AppendResultsFile creates a
 * missing file through CreateWithRecord, or else appends through AppendRecord. RewriteResultsFile
 * replaces the whole content through WriteFileAtomically. Existing files go through
 * WriteWithRetries, and every message shown ends with the failed file's full path.
 */
#include "common/results_writer.h"

#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "common/system_files.h"

namespace nocturo {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Added only when the reason is exactly "Access denied", asking the user to close the file before
// answering.
const std::string kCloseItAdvice = "\n\nCheck if the Results file is open.\nClose it and click OK.";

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
  // If absolute fails, Error is set and the line keeps Path as given. For example, "out.csv" in
  // the folder /home/u becomes /home/u/out.csv.
  const std::filesystem::path Full = std::filesystem::absolute(PathFromUtf8(Path), Error);
  return Message.append(1, '\n').append(Error ? Path : Utf8FromPath(Full));
}

bool WriteWithRetries(IPlatform& Platform, const std::function<std::optional<std::string>()>& Write,
                      const TRetryQuestion& Question) {
  // There is no retry limit: Write is called anew after each answer other than Cancel.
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
  if (!RegularFileExists(Path)) {
    // A failure leaves the new file empty rather than removing it: another program may be
    // waiting to append to it. An empty file gets the header with the next row.
    std::optional<std::string> Error;
    // True means this call created the file or failed trying, and a failure is shown once with no
    // retry question.
    if (CreateWithRecord(Path, Header, Text, Error)) {
      if (!Error) return true;
      Platform.ShowPlainMessage(WithFailedFileLine(CreateErrorMessage(*Error), Path));
      return false;
    }
    // Another program created it meanwhile: add to it like any existing file.
  }
  const auto Message = [&Path](const std::string& Error) {
    return WithFailedFileLine(AppendErrorMessage(Error), Path);
  };
  // Header goes with every try, but AppendRecord writes it only into an empty file, such as one
  // left empty by a failed creation.
  return WriteWithRetries(Platform, [&] { return AppendRecord(Path, Header, Text); },
                          {Message, "", TMessageIcon::None});
}

bool RewriteResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path) {
  std::string Content;
  // The content is built once, outside the retry loop, so each retry writes the same bytes.
  Content.reserve(Text.size() + kCrLf.size());
  Content.append(Text).append(kCrLf);
  const auto Message = [&Path](const std::string& Error) {
    return WithFailedFileLine(RewriteErrorMessage(Error), Path);
  };
  return WriteWithRetries(Platform, [&] { return WriteFileAtomically(Path, Content); },
                          {Message, "", TMessageIcon::None});
}

}  // namespace nocturo
