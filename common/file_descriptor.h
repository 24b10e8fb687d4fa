#pragma once

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "common/file_errors.h"

namespace nocturo {

// Owns an open file descriptor and closes it on every way out.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int Fd = -1) : Fd(Fd) {}
  ~TFileDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return Fd; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(Fd, -1); }
  void Reset(int NewFd) {
    if (Fd >= 0) ::close(Fd);
    Fd = NewFd;
  }
  // Closes now; the error text when the close reports a failed write.
  std::optional<std::string> Close() {
    const int Closing = std::exchange(Fd, -1);
    if (::close(Closing) != 0) return FileErrorText(errno);
    return std::nullopt;
  }

 private:
  int Fd;
};

}  // namespace nocturo
