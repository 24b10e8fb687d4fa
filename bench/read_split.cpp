/*
 * Reads a whole Tangra or PyMovie file and cuts each data row into fields, returning the field
 * count; the two readers differ only in where the data rows begin.
 */
#include "bench/read_split.h"

#include <string_view>
#include <vector>

#include "bench/tangra_generator.h"
#include "common/text_lines.h"

namespace nocturo::bench {

std::size_t ReadAndSplit(const std::string& Path) {
  const TTextLines Lines = TTextLines::ReadFile(Path);
  std::vector<std::string_view> Fields;
  std::size_t Count = 0;
  for (std::size_t I = kHeaderLines; I < Lines.size(); ++I) {
    CutFields(Lines[I], Fields);
    Count += Fields.size();
  }
  return Count;
}

std::size_t PyMovieReadAndSplit(const std::string& Path) {
  const TTextLines Lines = TTextLines::ReadFile(Path);
  std::size_t Row = 0;
  while (Row < Lines.size() && !Lines[Row].starts_with("FrameNum,")) ++Row;
  std::vector<std::string_view> Fields;
  std::size_t Count = 0;
  // Starts just past the column line; if no line starts with "FrameNum,", Row already equals the
  // line count, the increment passes it, and 0 is returned.
  for (++Row; Row < Lines.size(); ++Row) {
    CutFields(Lines[Row], Fields);
    Count += Fields.size();
  }
  return Count;
}

}  // namespace nocturo::bench
