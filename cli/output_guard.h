#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace nocturo {

// Where a path leads, so that two spellings of one file (a relative and an absolute path, "..",
// a symbolic link, a hard link) compare equal. An existing file is its device and inode; a file
// not there yet is its folder's device and inode and its name.
struct TFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string NewName;  // empty for an existing file
  bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const std::string& Path);

// True when Path leads to the same file as one of Others.
bool IsSameFileAsAny(const std::string& Path, const std::vector<std::string>& Others);

}  // namespace nocturo
