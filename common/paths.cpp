/*
 * Splits paths at their last separator and strips ".csv", in any case, from file names. FolderOf
 * decides where the folder ends, and the ".csv" functions change only what follows it.
 * PathFromUtf8 and Utf8FromPath move UTF-8 text to and from std::filesystem::path through char8_t.
 */
#include "common/paths.h"

namespace nocturo {

namespace {

// True when the four characters at At are ".csv" once ASCII letters are folded; false when fewer
// than four remain.
bool IsCsvAt(std::string_view Text, std::size_t At) {
  static constexpr std::string_view Lower = ".csv";
  if (At + Lower.size() > Text.size()) return false;
  for (std::size_t I = 0; I < Lower.size(); ++I) {
    char C = Text[At + I];
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (C != Lower[I]) return false;
  }
  return true;
}

}  // namespace

std::string_view FolderOf(std::string_view Path) {
  const std::size_t Slash = Path.find_last_of(kPathSeparators);
  return Slash == std::string_view::npos ? std::string_view{} : Path.substr(0, Slash + 1);
}

std::string_view FileNameOf(std::string_view Path) {
  // The folder keeps its separator, so the name starts right after it; a path with no separator is
  // all name.
  return Path.substr(FolderOf(Path).size());
}

std::string RemoveCsvFromFileName(std::string_view Path) {
  const std::string_view Name = FileNameOf(Path);
  std::string Result(FolderOf(Path));
  // Example: "out/a.CSV.csv.txt" becomes "out/a.txt"; a ".csv" in the folder part stays.
  for (std::size_t I = 0; I < Name.size();) {
    if (IsCsvAt(Name, I)) {
      I += 4;
    } else {
      Result += Name[I++];
    }
  }
  return Result;
}

std::string RemoveFinalCsv(std::string_view Path) {
  const std::string_view Name = FileNameOf(Path);
  // Example: "data.Csv" becomes "data", while "data.csv.txt" is returned unchanged.
  const bool Final = Name.size() >= 4 && IsCsvAt(Name, Name.size() - 4);
  return std::string(Final ? Path.substr(0, Path.size() - 4) : Path);
}

std::filesystem::path PathFromUtf8(std::string_view Path) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(Path.data()), Path.size()));
}

std::string Utf8FromPath(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(reinterpret_cast<const char*>(Text.data()), Text.size());
}

}  // namespace nocturo
