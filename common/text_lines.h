#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nocturo {

// A whole text file (or its start) read in one go and cut into lines. A line ends at CR LF, LF or
// CR; a line break at the very end adds no empty line. A UTF-8 byte-order mark at the start is
// skipped. The lines are views into one buffer owned here, so they live as long as this object.
class TTextLines {
 public:
  TTextLines() = default;
  // Reads the file; throws TNocturoError naming the file when it cannot be read, or when it is
  // larger than the memory the program can have.
  static TTextLines ReadFile(const std::string& Path);
  // Reads at most the first Bytes bytes of the file, with the checks and failures of ReadFile.
  // Of a longer file, the lines are those whose line break begins within these bytes: the same
  // as the first lines ReadFile gives. MoreLinesFollow then tells whether ReadFile would
  // give more lines (whether anything follows the line break of the last line here).
  static TTextLines ReadPrefix(const std::string& Path, std::size_t Bytes);
  static TTextLines FromText(std::string_view Text);

  // True when these are the first lines of a file that holds more (ReadPrefix only).
  bool MoreLinesFollow() const { return LinesFollow; }
  std::size_t size() const { return Lines.size(); }
  bool empty() const { return Lines.empty(); }
  std::string_view operator[](std::size_t Index) const { return Lines[Index]; }
  const std::vector<std::string_view>& All() const { return Lines; }

 private:
  void CutLines();

  std::unique_ptr<char[]> Buffer;  // stable address: the views survive moves
  std::size_t Size = 0;
  std::vector<std::string_view> Lines;
  bool LinesFollow = false;
};

// Cuts a CSV line at every ',' (no quoting; empty fields count, a trailing comma adds an empty
// last field). Fields is cleared first and reused, so a caller looping over rows allocates once.
void CutFields(std::string_view Line, std::vector<std::string_view>& Fields);
std::vector<std::string_view> CutFields(std::string_view Line);

// Field Index of a cut line, or the empty text when the line has fewer fields.
inline std::string_view FieldOrEmpty(const std::vector<std::string_view>& Fields,
                                     std::size_t Index) {
  return Index < Fields.size() ? Fields[Index] : std::string_view{};
}

// Field Index of a line without cutting the whole line; empty when missing.
std::string_view FieldAt(std::string_view Line, std::size_t Index);

// Number of comma-separated fields: the number of commas plus one.
std::size_t CountFields(std::string_view Line);

}  // namespace nocturo
