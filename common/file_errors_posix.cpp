#include "common/file_errors.h"

#include <cstring>

namespace nocturo {

std::string SystemErrorText(int Error) {
  char Buffer[256];
  // GNU strerror_r may return a static text instead of filling the buffer.
  return ::strerror_r(Error, Buffer, sizeof Buffer);
}

}  // namespace nocturo
