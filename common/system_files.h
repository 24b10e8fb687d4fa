#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nocturo {

// The files part of what the core and the runner ask of the operating system. File names are
// UTF-8 throughout; the Windows half (system_files_windows.cpp) hands them to the system as
// UTF-16, the POSIX half (system_files_posix.cpp) as they are. The other parts of the layer:
// file_replace.h, temporary_files.h, file_errors.h, system_locale.h and system_console.h.

// A regular file open for reading whole.
class TReadableFile {
 public:
  // Opens Path, or throws TNocturoError ("Cannot read the file ..."). Only regular files are
  // read: a pipe would wait for a writer, a device never end.
  explicit TReadableFile(const std::string& Path);
  ~TReadableFile();
  TReadableFile(const TReadableFile&) = delete;
  TReadableFile& operator=(const TReadableFile&) = delete;

  // The size of the file when it was opened; it may have grown since.
  std::uint64_t Size() const { return Bytes; }
  // Reads into Buffer until Capacity bytes or the end of the file; the number of bytes read.
  std::size_t ReadUpTo(char* Buffer, std::size_t Capacity);

 private:
  std::string Path;
  std::intptr_t Handle = -1;
  std::uint64_t Bytes = 0;
};

// True when Path names something other than a folder.
bool RegularFileExists(const std::string& Path);

// The record an append adds: Header in front when the file is still empty, then Text and CR LF.
inline std::string AppendedRecord(bool Empty, std::string_view Header, std::string_view Text) {
  constexpr std::string_view kCrLf = "\r\n";
  std::string Record;
  Record.reserve(Header.size() + Text.size() + kCrLf.size());
  if (Empty) Record.append(Header);
  Record.append(Text).append(kCrLf);
  return Record;
}

// Adds one record at the end of the existing file Path, as a single write under an exclusive
// lock, so that two programs appending at once can neither both write the header nor interleave
// their rows; a failed write cuts the file back to its earlier size. The error text, or nothing.
std::optional<std::string> AppendRecord(const std::string& Path, std::string_view Header,
                                        std::string_view Text);

// Creates Path, which must not exist, with its first record as AppendRecord writes it. False when
// a file of that name exists already (another program created it meanwhile); true otherwise, with
// Error set when the creation or the write failed. A failed write leaves the new file empty.
bool CreateWithRecord(const std::string& Path, std::string_view Header, std::string_view Text,
                      std::optional<std::string>& Error);

// Where a path leads, so that two spellings of one file (a relative and an absolute path, "..",
// a symbolic link, a hard link) compare equal. An existing file is its device (volume) and inode
// (file index); a file not there yet is its folder's and its name.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::string NewName;  // empty for an existing file
  bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const std::string& Path);

}  // namespace nocturo
