/*
 * Maps errno values to short fixed texts, treating EACCES and EPERM alike, and leaves every other
 * value to SystemErrorText.
 */
#include "common/file_errors.h"

#include <cerrno>

namespace nocturo {

std::string FileErrorText(int Error) {
  switch (Error) {
    case EACCES:
    case EPERM:
      return "Access denied";
    case ENOSPC:
      return "Disk Full";
    case ENOENT:
      return "File not found";
    default:
      return SystemErrorText(Error);
  }
}

}  // namespace nocturo
