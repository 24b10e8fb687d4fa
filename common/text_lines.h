#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nocturo {

// A whole text file (or its start) read in one go and cut into lines. A line ends at CR LF, LF or
// CR; a line break at the very end adds no empty line. A UTF-8 byte-order mark at the start is
// skipped. The lines are views into one buffer owned here, so they live as long as this object.
class TTextLines {
 public:
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
  static constexpr std::size_t kMaxEmptyLines = 1000000;

  TTextLines() = default;
  // Reads the file; throws TNocturoError naming the file when it cannot be read, or when it is
  // larger than the memory the program can have.
  // Empty lines at the end of a text are no lines of it, as a final line break adds none: a
  // recording padded with them reads as the recording. A file larger than kMaxFileBytes, or
  // holding more than kMaxEmptyLines empty lines amid its text, is no light curve and is refused
  // before it can fill the memory (each line costs a view, each empty row an anomaly line).
  static TTextLines ReadFile(const std::string& Path);
  // Reads at most the first Bytes bytes of the file, with the checks and failures of ReadFile.
  // Of a longer file, the lines are those whose line break begins within these bytes: the same
  // as the first lines ReadFile gives. MoreLinesFollow then tells whether ReadFile would
  // give more lines (whether anything follows the line break of the last line here).
  static TTextLines ReadPrefix(const std::string& Path, std::size_t Bytes);
  static TTextLines FromText(std::string_view Text);
  // What ReadFile says of a file of Bytes bytes, more than kMaxFileBytes, when it refuses it:
  // for a caller that knows the size before there is a file to read.
  static std::string TooLargeText(const std::string& Path, std::uint64_t Bytes);

  // True when these are the first lines of a file that holds more (ReadPrefix only).
  bool MoreLinesFollow() const { return LinesFollow; }
  std::size_t size() const { return Lines.size(); }
  bool empty() const { return Lines.empty(); }
  std::string_view operator[](std::size_t Index) const { return Lines[Index]; }
  const std::vector<std::string_view>& All() const { return Lines; }
  // Where a line's text ends in the file, in bytes from its start (a byte-order mark counted).
  std::size_t EndOffset(std::size_t Index) const {
    return static_cast<std::size_t>(Lines[Index].data() - Buffer.get()) + Lines[Index].size();
  }

 private:
  // Cuts Buffer into Lines. A whole text leaves out its trailing empty lines; a text that may go
  // on (a prefix) keeps them, for the caller to decide. Past MaxEmptyLines empty lines it stops,
  // leaving EmptyLines above it.
  void CutLines(bool WholeText = true, std::size_t MaxEmptyLines = SIZE_MAX);
  void DropTrailingEmptyLines();

  std::unique_ptr<char[]> Buffer;  // stable address: the views survive moves
  std::size_t Size = 0;
  std::vector<std::string_view> Lines;
  bool LinesFollow = false;
  std::size_t EmptyLines = 0;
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

// The positions in Line of its commas numbered From to From + Count - 1 (counting from 0), into
// Commas, which has room for Count; returns how many of them the line has, one byte at a time:
// what FindCommas is tested against.
std::size_t FindCommasByByte(std::string_view Line, std::size_t From, std::size_t Count,
                             std::size_t* Commas);

// The same sixteen bytes at a time (SSE2), the row readers' way to their fields: each block's
// commas become one bit per byte, taken from the bits, where a byte-by-byte scan stalls at every
// comma and memchr costs a call per field. BM_FindCommas in bench/column_reader_bench.cpp keeps
// it, against one byte at a time and against memchr.
inline std::size_t FindCommas(std::string_view Line, std::size_t From, std::size_t Count,
                              std::size_t* Commas) {
#if defined(__SSE2__)
  const char* const Data = Line.data();
  const std::size_t Size = Line.size();
  if (Size < 16) return FindCommasByByte(Line, From, Count, Commas);
  const __m128i Comma = _mm_set1_epi8(',');
  std::size_t Skip = From;
  std::size_t Found = 0;
  for (std::size_t At = 0; At < Size && Found < Count; At += 16) {
    // The last block is the one that ends with the line, less the bytes already read.
    const std::size_t Load = std::min(At, Size - 16);
    const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + Load));
    auto Bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Block, Comma)));
    Bits >>= At - Load;
    for (; Bits != 0 && Skip > 0; --Skip) Bits &= Bits - 1;
    for (; Bits != 0 && Found < Count; Bits &= Bits - 1)
      Commas[Found++] = At + static_cast<std::size_t>(std::countr_zero(Bits));
  }
  return Found;
#else
  return FindCommasByByte(Line, From, Count, Commas);
#endif
}

}  // namespace nocturo
