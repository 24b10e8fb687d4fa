#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pymovie_file.h"
#include "common/text_lines.h"

// The comment header and the column line of a PyMovie file: the reader's first step
// (common/pymovie_file.cpp).
namespace nocturo {

// How the column line begins.
inline constexpr std::string_view kPyMovieColumnLineStart = "FrameNum,timeInfo";

// How far into a file its column line may reach (its line break must begin before this many
// bytes, as TTextLines::ReadPrefix keeps lines). A PyMovie header grows with its apertures and
// notes, to well over the few kilobytes of a Tangra header; a column line further on than this
// is taken to be missing, by every reader alike.
inline constexpr std::size_t kPyMovieHeaderBytes = 4 * 1024 * 1024;
inline constexpr std::string_view kPyMovieHeaderTooLong =
    "The PyMovie file has no column line (a line beginning \"FrameNum,timeInfo\") within its "
    "first 4 MiB.";

// One "# aperture name: NAME" block of the header, its name as written.
struct TPyMovieBlock {
  std::string_view Name;
  std::optional<TPyMovieXY> XY;
  bool White = false;
};

struct TPyMovieHeader {
  std::size_t ColumnLine = 0;  // index in the lines
  std::vector<std::string_view> Columns;
  std::vector<TPyMovieBlock> Blocks;  // in the header's order, which is not the columns'
  std::string_view Camera;            // as written; empty when no metadata names one
  bool Utf8 = true;                   // false: names and metadata are Windows-1252
};

// Reads the header of a PyMovie file: the first line names PyMovie and a later line, ending
// within the first kPyMovieHeaderBytes, begins "FrameNum,timeInfo". Throws TNocturoError when
// either is missing, when a column name repeats or when an aperture name holds a comma.
TPyMovieHeader ReadPyMovieHeader(const TTextLines& Lines);

// The apertures of the signal columns, in their order, each with its columns, the x,y and colour
// of its block and its name in UTF-8; no values yet. Throws TNocturoError for a row-sum file and
// for a file without a signal column.
std::vector<TPyMovieAperture> PyMovieApertures(const TPyMovieHeader& Header,
                                               const TTextLines& Lines);

// Windows-1252 text as UTF-8. Its five unassigned bytes become the C1 controls of the same
// number, so that different texts stay different.
std::string Windows1252ToUtf8(std::string_view Text);

// The box centre of a "# ____ x,y:" line: the last number of each of the two pieces between the
// outer parentheses, so "(140, 118)" and "(np.int64(140), np.int64(118))" both give 140, 118.
std::optional<TPyMovieXY> ReadPyMovieXY(std::string_view Line);

}  // namespace nocturo
