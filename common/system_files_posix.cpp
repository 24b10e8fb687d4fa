#include "common/system_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/file_errors.h"
#include "common/nocturo_error.h"
#include "common/paths.h"

namespace nocturo {

namespace {

[[noreturn]] void ThrowReadError(const std::string& Path, int Error) {
  throw TNocturoError("Cannot read the file \"" + Path + "\": " + FileErrorText(Error));
}

void RefuseIfNotRegular(const std::string& Path, const struct stat& Info) {
  if (S_ISDIR(Info.st_mode)) ThrowReadError(Path, EISDIR);
  if (!S_ISREG(Info.st_mode))
    throw TNocturoError("Cannot read the file \"" + Path + "\": it is not a regular file.");
}

// Opens Path for reading into File, once it is known to be a regular file; Info describes it.
void OpenRegularFile(const std::string& Path, TFileDescriptor& File, struct stat& Info) {
  // Only regular files are read: a pipe would wait for a writer, a device never end, and a
  // socket cannot be opened at all. Each is refused before it is opened, and once more after
  // (the path may have changed in between); O_NONBLOCK keeps that opening from waiting.
  if (::stat(Path.c_str(), &Info) == 0) RefuseIfNotRegular(Path, Info);
  File.Reset(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (File.Get() < 0) ThrowReadError(Path, errno);
  if (::fstat(File.Get(), &Info) != 0) ThrowReadError(Path, errno);
  RefuseIfNotRegular(Path, Info);
}

// Reads into Buffer until Capacity bytes or the end of the file; the number of bytes read.
std::size_t ReadUpTo(const std::string& Path, int Fd, char* Buffer, std::size_t Capacity) {
  std::size_t Size = 0;
  while (Size < Capacity) {
    const ssize_t Got = ::read(Fd, Buffer + Size, Capacity - Size);
    if (Got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(Path, errno);
    }
    if (Got == 0) break;
    Size += static_cast<std::size_t>(Got);
  }
  return Size;
}

bool FileExistsAt(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

// Adds one record at the end of an open file, as a single write under an exclusive lock: the
// header goes in front when the file is empty, and two programs appending at once can neither
// both write the header nor interleave their rows. A failed or short write cuts the file back
// to its earlier size, so it never keeps a partial row.
std::optional<std::string> AppendLocked(int Fd, std::string_view Header, std::string_view Text) {
  while (::flock(Fd, LOCK_EX) != 0)
    if (errno != EINTR) return FileErrorText(errno);
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) return FileErrorText(errno);
  const std::string Record = AppendedRecord(Info.st_size == 0, Header, Text);

  ssize_t Written;
  do {
    Written = ::write(Fd, Record.data(), Record.size());
  } while (Written < 0 && errno == EINTR);
  if (Written == static_cast<ssize_t>(Record.size())) return std::nullopt;
  // A short write sets no errno: the disk or the file-size limit stopped it.
  const int Error = Written < 0 ? errno : ENOSPC;
  if (Written > 0 && S_ISREG(Info.st_mode)) (void)::ftruncate(Fd, Info.st_size);
  return FileErrorText(Error);
}

std::optional<std::string> AppendOnce(std::string_view Header, std::string_view Text,
                                      const std::string& Path) {
  TFileDescriptor File(::open(Path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (File.Get() < 0) return FileErrorText(errno);
  if (auto Error = AppendLocked(File.Get(), Header, Text)) return Error;
  return File.Close();
}

}  // namespace

const std::string_view kPathSeparators = "/";

TReadableFile::TReadableFile(const std::string& Path) : Path(Path) {
  struct stat Info {};
  TFileDescriptor File;
  OpenRegularFile(Path, File, Info);
  Bytes = static_cast<std::uint64_t>(Info.st_size);
  Handle = File.Release();
}

TReadableFile::~TReadableFile() {
  TFileDescriptor Closing(static_cast<int>(Handle));
}

std::size_t TReadableFile::ReadUpTo(char* Buffer, std::size_t Capacity) {
  return nocturo::ReadUpTo(Path, static_cast<int>(Handle), Buffer, Capacity);
}

bool RegularFileExists(const std::string& Path) {
  return FileExistsAt(Path);
}

std::optional<std::string> AppendRecord(const std::string& Path, std::string_view Header,
                                        std::string_view Text) {
  return AppendOnce(Header, Text, Path);
}

bool CreateWithRecord(const std::string& Path, std::string_view Header, std::string_view Text,
                      std::optional<std::string>& Error) {
  TFileDescriptor File(
      ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
  if (File.Get() >= 0) {
    Error = AppendLocked(File.Get(), Header, Text);
    if (!Error) Error = File.Close();
    return true;
  }
  if (errno == EEXIST) return false;
  Error = FileErrorText(errno);
  return true;
}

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

}  // namespace nocturo
