#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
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

// File made absolute and without "." or ".." (File itself when it cannot be); links are kept.
std::string AbsolutePath(const std::string& File);

// The refusal of the runner's own output Option ("--summary", "--chart") at Path, a file a run
// reads or writes.
std::string OverwriteRefusal(std::string_view Option, const std::string& Path);

}  // namespace nocturo
