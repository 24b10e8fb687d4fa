#include "common/file_errors.h"

#include <cstring>

namespace nocturo {

namespace {

// GNU strerror_r may return a static text instead of filling the buffer; the XSI one (musl, the
// C library of the WebAssembly build) returns a status and fills it.
[[maybe_unused]] const char* ErrorTextOf(const char* Text, const char*) {
  return Text;
}
[[maybe_unused]] const char* ErrorTextOf(int, const char* Buffer) {
  return Buffer;
}

}  // namespace

std::string SystemErrorText(int Error) {
  char Buffer[256] = "";
  return ErrorTextOf(::strerror_r(Error, Buffer, sizeof Buffer), Buffer);
}

}  // namespace nocturo
