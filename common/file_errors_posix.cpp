#include "common/file_errors.h"

#include <cerrno>
#include <cstring>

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
    default: {
      char Buffer[256];
      // GNU strerror_r may return a static text instead of filling the buffer.
      return ::strerror_r(Error, Buffer, sizeof Buffer);
    }
  }
}

}  // namespace nocturo
