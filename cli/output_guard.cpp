#include "cli/output_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace nocturo {

std::optional<TFileIdentity> IdentityOf(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code Error;
  fs::path Current = Path;
  // A link whose file is not there yet leads to where that file would be created.
  for (int Links = 0; Links < 40; ++Links) {
    struct stat Info {};
    if (::stat(Current.c_str(), &Info) == 0) return TFileIdentity{Info.st_dev, Info.st_ino, {}};
    if (::lstat(Current.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) break;
    const fs::path Target = fs::read_symlink(Current, Error);
    if (Error) return std::nullopt;
    Current = Target.is_absolute() ? Target : Current.parent_path() / Target;
  }
  const fs::path Absolute = fs::absolute(Current, Error).lexically_normal();
  const fs::path Name = Absolute.filename();
  if (Error || Name.empty() || Name == "." || Name == "..") return std::nullopt;
  struct stat Folder {};
  if (::stat(Absolute.parent_path().c_str(), &Folder) != 0) return std::nullopt;
  return TFileIdentity{Folder.st_dev, Folder.st_ino, Name.string()};
}

bool IsSameFileAsAny(const std::string& Path, const std::vector<std::string>& Others) {
  const auto Identity = IdentityOf(Path);
  if (!Identity) return false;
  for (const std::string& Other : Others)
    if (IdentityOf(Other) == Identity) return true;
  return false;
}

std::string AbsolutePath(const std::string& File) {
  std::error_code Ignored;
  const auto Absolute = std::filesystem::absolute(File, Ignored);
  return Absolute.empty() ? File : Absolute.lexically_normal().string();
}

std::string OverwriteRefusal(std::string_view Option, const std::string& Path) {
  return std::string(Option) + " \"" + Path +
         "\" names a file the run reads or writes; choose another file";
}

}  // namespace nocturo
