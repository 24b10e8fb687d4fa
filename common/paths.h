#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nocturo {

inline constexpr char kPathSeparator = '/';

// The folder part of Path with its final separator ("" when Path has none).
std::string_view FolderOf(std::string_view Path);
// The file name part of Path, after the last separator.
std::string_view FileNameOf(std::string_view Path);
// Path with every ".csv", in any case, removed from its file name; the folder is kept as it is,
// so a results file named from it always lands beside the input.
std::string RemoveCsvFromFileName(std::string_view Path);
// Path without the ".csv", in any case, that ends its file name, when one does.
std::string RemoveFinalCsv(std::string_view Path);

// The separators between a path's parts: '/', and on Windows '\\' as well (system_files_*.cpp).
extern const std::string_view kPathSeparators;

// A path of the program's own (UTF-8) as the standard library's path, and back.
std::filesystem::path PathFromUtf8(std::string_view Path);
std::string Utf8FromPath(const std::filesystem::path& Path);

}  // namespace nocturo
