/*
 * Compares paths by file identity, makes paths absolute, and words the refusal when the runner's
 * own output would land on a file a run uses.
 */
#include "cli/output_guard.h"

#include <filesystem>
#include <system_error>

#include "common/paths.h"

namespace nocturo {

bool IsSameFileAsAny(const std::string& Path, const std::vector<std::string>& Others) {
  const auto Identity = IdentityOf(Path);
  // A Path with no identity matches nothing, and Others is not looked at.
  if (!Identity) return false;
  for (const std::string& Other : Others)
    if (IdentityOf(Other) == Identity) return true;
  return false;
}

std::string AbsolutePath(const std::string& File) {
  std::error_code Ignored;
  // The error is ignored: an empty result makes the function return File unchanged.
  const auto Absolute = std::filesystem::absolute(PathFromUtf8(File), Ignored);
  return Absolute.empty() ? File : Utf8FromPath(Absolute.lexically_normal());
}

std::string OverwriteRefusal(std::string_view Option, const std::string& Path) {
  return std::string(Option) + " \"" + Path +
         "\" names a file the run reads or writes; choose another file";
}

}  // namespace nocturo
