#pragma once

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

}  // namespace nocturo
