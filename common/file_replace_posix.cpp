#include "common/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

#include "common/file_descriptor.h"
#include "common/file_errors.h"
#include "common/temporary_files.h"

namespace nocturo {

namespace {

// The kernel's own limit on a chain of symbolic links.
constexpr int kMaxLinks = 40;
constexpr std::string_view kReplacedMeanwhileText = "The file was replaced meanwhile";

// Writes every byte or fails with errno set.
bool WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

// The folder part of Path with its final '/', or "" for the working directory.
std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

std::string NameOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Follows Path through symbolic links to the file they lead to, which may not exist yet. Info
// describes that file when Exists.
std::optional<std::string> FollowLinks(std::string& Path, struct stat& Info, bool& Exists) {
  for (int Links = 0;; ++Links) {
    if (::lstat(Path.c_str(), &Info) != 0) {
      if (errno != ENOENT) return FileErrorText(errno);
      Exists = false;
      return std::nullopt;
    }
    if (!S_ISLNK(Info.st_mode)) {
      Exists = true;
      return std::nullopt;
    }
    if (Links == kMaxLinks) return FileErrorText(ELOOP);
    std::error_code Error;
    const std::string Target = std::filesystem::read_symlink(Path, Error).string();
    if (Error) return FileErrorText(Error.value());
    // A relative target is read from the link's own folder.
    Path = Target.starts_with('/') ? Target : FolderOf(Path) + Target;
  }
}

// A short random name, so that any file name that fits the file-name limit can be written
// through it.
std::string TemporaryName(std::random_device& Random) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string Name = ".nocturo-";
  for (int I = 0; I < 8; ++I) Name += kLetters[Random() % kLetters.size()];
  return Name;
}

// The replacement keeps the permissions of the file it replaces; a new file keeps those the
// umask left of 0666.
void KeepPermissions(int Fd, const struct stat* Replaced) {
  if (Replaced) ::fchmod(Fd, Replaced->st_mode & 07777);
}

// Closes the complete temporary file TempName and renames it over Name; removes it on failure.
// No fsync: the rename is what protects the earlier content from a failed write, and forcing
// every results file to the disk would cost more than the whole check.
std::optional<std::string> Conclude(TFileDescriptor& File, int Folder, const std::string& TempName,
                                    const std::string& Name, std::optional<std::string> Error) {
  if (auto Closing = File.Close(); !Error) Error = Closing;
  if (!Error && ::renameat(Folder, TempName.c_str(), Folder, Name.c_str()) != 0)
    Error = FileErrorText(errno);
  if (Error) ::unlinkat(Folder, TempName.c_str(), 0);
  return Error;
}

// The content goes to a file without a name, named only once complete: a run ended meanwhile,
// even by SIGKILL, leaves nothing behind but in the moment between naming and rename. False,
// with Error unset, when the file system or a missing /proc does not allow it.
bool ReplaceThroughUnnamedFile(int Folder, const std::string& Name, const struct stat* Replaced,
                               std::string_view Content, std::optional<std::string>& Error) {
  TFileDescriptor File(::openat(Folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
  if (File.Get() < 0) return false;
  KeepPermissions(File.Get(), Replaced);
  if (!WriteAll(File.Get(), Content)) {
    Error = FileErrorText(errno);  // the file goes with its descriptor
    return true;
  }
  char FdPath[32];
  std::snprintf(FdPath, sizeof FdPath, "/proc/self/fd/%d", File.Get());
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string TempName = TemporaryName(Random);
    const TTemporaryFileRegistration Registration(Folder, TempName);
    if (::linkat(AT_FDCWD, FdPath, Folder, TempName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      Error = Conclude(File, Folder, TempName, Name, std::nullopt);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  Error = FileErrorText(EEXIST);
  return true;
}

// The content goes to a named temporary file, registered for removal should SIGINT or SIGTERM
// end the run.
std::optional<std::string> ReplaceThroughNamedFile(int Folder, const std::string& Name,
                                                   const struct stat* Replaced,
                                                   std::string_view Content) {
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string TempName = TemporaryName(Random);
    const TTemporaryFileRegistration Registration(Folder, TempName);
    TFileDescriptor File(
        ::openat(Folder, TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (File.Get() < 0) {
      if (errno == EEXIST) continue;
      return FileErrorText(errno);
    }
    KeepPermissions(File.Get(), Replaced);
    std::optional<std::string> Error;
    if (!WriteAll(File.Get(), Content)) Error = FileErrorText(errno);
    return Conclude(File, Folder, TempName, Name, std::move(Error));
  }
  return FileErrorText(EEXIST);
}

std::optional<std::string> ReplaceRegularFile(const std::string& Path, const struct stat* Replaced,
                                              std::string_view Content) {
  const std::string FolderPath = FolderOf(Path);
  TFileDescriptor Folder(
      ::open(FolderPath.empty() ? "." : FolderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (Folder.Get() < 0) return FileErrorText(errno);
  const std::string Name = NameOf(Path);
  // A file its owner made read-only is not replaced behind their back, although the folder
  // would let the rename through.
  if (Replaced && ::faccessat(Folder.Get(), Name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return FileErrorText(errno);
  std::optional<std::string> Error;
  if (ReplaceThroughUnnamedFile(Folder.Get(), Name, Replaced, Content, Error)) return Error;
  return ReplaceThroughNamedFile(Folder.Get(), Name, Replaced, Content);
}

// Keeps SIGPIPE from ending the program while a pipe is written: a reader that goes away is then
// an EPIPE failure like any other. The signal such a write raises is taken back before the
// thread's signal mask is restored.
class TSigPipeHeld {
 public:
  TSigPipeHeld() {
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    sigset_t Pending;
    sigpending(&Pending);
    WasPending = sigismember(&Pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &Pipe, &Earlier);
  }
  ~TSigPipeHeld() {
    const timespec NoWait{};
    if (!WasPending)
      while (::sigtimedwait(&Pipe, nullptr, &NoWait) < 0 && errno == EINTR) {
      }
    pthread_sigmask(SIG_SETMASK, &Earlier, nullptr);
  }
  TSigPipeHeld(const TSigPipeHeld&) = delete;
  TSigPipeHeld& operator=(const TSigPipeHeld&) = delete;

 private:
  sigset_t Pipe;
  sigset_t Earlier;
  bool WasPending = false;
};

// A device or a pipe is written as any program writes to it. O_NONBLOCK makes the opening of a
// pipe without a reader fail at once rather than wait for one, and keeps a device from waiting
// for its line; the writes themselves block as usual.
std::optional<std::string> WriteThrough(const std::string& Path, mode_t Kind,
                                        std::string_view Content) {
  TFileDescriptor File(::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (File.Get() < 0) {
    if (errno == ENXIO && Kind == S_IFIFO) return std::string(kNoPipeReaderText);
    return FileErrorText(errno);
  }
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0) return FileErrorText(errno);
  if ((Info.st_mode & S_IFMT) != Kind) return std::string(kReplacedMeanwhileText);
  const int Flags = ::fcntl(File.Get(), F_GETFL);
  if (Flags < 0 || ::fcntl(File.Get(), F_SETFL, Flags & ~O_NONBLOCK) != 0)
    return FileErrorText(errno);
  std::optional<std::string> Error;
  {
    const TSigPipeHeld Held;
    if (!WriteAll(File.Get(), Content)) Error = FileErrorText(errno);
  }
  if (auto Closing = File.Close(); !Error) Error = Closing;
  return Error;
}

// What cannot be replaced by a regular file: a device or a pipe is written through, anything else
// refused.
std::optional<std::string> WriteOtherKind(const std::string& Path, mode_t Kind,
                                          std::string_view Content) {
  switch (Kind) {
    case S_IFCHR:
    case S_IFIFO:
      return WriteThrough(Path, Kind, Content);
    case S_IFDIR:
      return FileErrorText(EISDIR);
    default:
      return std::string(kNotRegularFileText);
  }
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Content) {
  // The kernel's own reading of the path decides first: it also follows the links of /proc that
  // lead to an open file rather than to a path (/dev/stdout when the output is a pipe).
  struct stat Info {};
  if (::stat(Path.c_str(), &Info) != 0) {
    if (errno != ENOENT) return FileErrorText(errno);
  } else if (!S_ISREG(Info.st_mode)) {
    return WriteOtherKind(Path, Info.st_mode & S_IFMT, Content);
  }
  std::string Target = Path;
  bool Exists = false;
  if (auto Error = FollowLinks(Target, Info, Exists)) return Error;
  if (!Exists) return ReplaceRegularFile(Target, nullptr, Content);
  if (!S_ISREG(Info.st_mode)) return WriteOtherKind(Target, Info.st_mode & S_IFMT, Content);
  return ReplaceRegularFile(Target, &Info, Content);
}

}  // namespace nocturo
