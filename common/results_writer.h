#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_replace.h"  // WriteFileAtomically, which RewriteResultsFile writes through
#include "common/platform.h"

namespace nocturo {

// Adds Text and CR LF at the end of the file at Path, creating it when missing; what the file
// already holds is never rewritten. Header (with its own line break) goes in front when the file
// is new or empty. The record goes out in one write under an exclusive lock, and a failed write
// leaves the file as it was. An existing file is retried while the user answers Retry; a new one
// that cannot be written is given up after one message. Returns true when written.
bool AppendResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path,
                       std::string_view Header = {});

// Replaces the content of the file at Path with Text and CR LF through WriteFileAtomically: the
// earlier content stays whole until the new one is complete. Retried while the user answers
// Retry. Returns true when written.
bool RewriteResultsFile(IPlatform& Platform, std::string_view Text, const std::string& Path);

// The question a failed write asks the user: the text Message makes of the failure's reason,
// with Caption and Icon.
struct TRetryQuestion {
  std::function<std::string(const std::string&)> Message;
  std::string Caption;
  TMessageIcon Icon = TMessageIcon::None;
};

// Runs Write until it returns no error or the user answers Cancel to the question about the
// error; true when a write succeeded.
bool WriteWithRetries(IPlatform& Platform, const std::function<std::optional<std::string>()>& Write,
                      const TRetryQuestion& Question);

// The writers' messages, lines joined by LF. The writers show each with the failed file's full
// path added on a last line (WithFailedFileLine).
std::string AppendErrorMessage(const std::string& ErrorText);  // existing file
std::string CreateErrorMessage(const std::string& ErrorText);  // new file of the append writer
std::string RewriteErrorMessage(const std::string& ErrorText);

// Message and, on a last line, the full path of the file at Path (relative to the current
// folder), so that a box names the file that failed whatever its wording.
std::string WithFailedFileLine(std::string Message, const std::string& Path);

}  // namespace nocturo
