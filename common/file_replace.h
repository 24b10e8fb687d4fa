#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nocturo {

// Writes Content as the whole new content of the file at Path and returns the error text of the
// failed operation, or nothing on success.
//
// A regular file, or a new one, is replaced atomically: the content goes to a temporary file in
// the same folder that is renamed over Path once complete, so the earlier content stays whole
// until then, a failed write leaves it as it was and no temporary file stays behind. The
// replaced file keeps its permissions; a new one has those the umask leaves of 0666. A file its
// owner made read-only is refused ("Access denied").
//
// A symbolic link (or a chain of them, or one to a file yet to be created) is followed and the
// file it leads to replaced where it lies, so that the link stays a link. A character device and
// a pipe cannot be replaced: they are written through, a pipe only while a program reads it. A
// folder, a socket and any other kind of file are refused.
std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Content);

// The error texts of the kinds of file that are not written.
inline constexpr std::string_view kNotRegularFileText = "Not a regular file";
inline constexpr std::string_view kNoPipeReaderText = "No program reads the pipe";

}  // namespace nocturo
