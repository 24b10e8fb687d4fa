#pragma once

#include <cstddef>
#include <string_view>

namespace nocturo {

// Makes SIGINT and SIGTERM remove the temporary files of rewrites still under way before the
// signal ends the program as it would have without this (its exit status still says so). A
// handler the program had installed itself is called after the removal instead; a signal the
// program ignores (a job started in the background) stays ignored. Later calls do nothing.
void InstallTemporaryFileCleanup();

// Registers the temporary file Name of the folder open as FolderFd for the life of the object,
// so that the handler of InstallTemporaryFileCleanup removes it. Registered before the file is
// created or named, so that no moment is left where it exists unregistered; a registered name
// that does not exist costs the handler nothing. Name is the file's own short name, not a path.
// When every slot is taken (more rewrites at once than kTemporaryFileSlots) or the name is too
// long, the file is not registered and only a signal at the wrong moment would leave it behind.
class TTemporaryFileRegistration {
 public:
  TTemporaryFileRegistration(int FolderFd, std::string_view Name);
  ~TTemporaryFileRegistration();
  TTemporaryFileRegistration(const TTemporaryFileRegistration&) = delete;
  TTemporaryFileRegistration& operator=(const TTemporaryFileRegistration&) = delete;

  bool Registered() const { return Slot >= 0; }

 private:
  int Slot = -1;
};

inline constexpr std::size_t kTemporaryFileSlots = 64;

}  // namespace nocturo
