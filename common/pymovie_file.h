#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_lines.h"

// PyMovie light-curve files: a '#' comment header (the PyMovie version, the source, one block per
// aperture, the video's metadata), the column line "FrameNum,timeInfo,signal-NAME…" and one row
// per frame or field. The reader keeps the file's text and gives its columns: the frame and time
// texts as written, the times of day, and per aperture its signal minus background.
namespace nocturo {

// Whether the start of a file (its first 64 KiB, say) is a PyMovie light curve: its first line
// names PyMovie and a line begins "FrameNum,timeInfo". A file that passes may still be refused by
// the reader, with the reason (no signal column, a row-sum file…).
bool LooksLikePyMovie(std::string_view Prefix);
bool LooksLikePyMovie(const TTextLines& Lines);

// A column the file does not have.
inline constexpr std::size_t kNoPyMovieColumn = static_cast<std::size_t>(-1);

// The box centre of an aperture's "# ____ x,y: (X, Y)" line, in pixels of the frame as read.
struct TPyMovieXY {
  double X = 0;
  double Y = 0;
};

// One aperture, in the order of the signal-NAME columns: aperture k is object k + 1.
struct TPyMovieAperture {
  std::string Name;  // UTF-8 (converted from Windows-1252 when the header is not UTF-8)
  // A white ("flash-tag") aperture: PyMovie's signal column is its raw sum, so Values is that
  // sum less |nmaskpx| × avgbkg, when the file has both columns (BackgroundRemoved).
  bool White = false;
  bool BackgroundRemoved = true;
  // Columns, counted from 0 (FrameNum); kNoPyMovieColumn when absent.
  std::size_t SignalColumn = kNoPyMovieColumn;
  std::size_t AppsumColumn = kNoPyMovieColumn;
  std::size_t AvgbkgColumn = kNoPyMovieColumn;
  std::size_t NmaskpxColumn = kNoPyMovieColumn;
  std::size_t YCentroidColumn = kNoPyMovieColumn;
  std::optional<TPyMovieXY> XY;  // from its header block, matched by name
  // The image line of the aperture: the median of its ycentroid column, or else the Y of XY.
  std::optional<double> ImageLine;
  // Signal minus background per row; NaN where the row has no readable value.
  std::vector<double> Values;
};

// A column of one row whose text is no number, which leaves a value of that row not-a-number.
struct TPyMovieGap {
  std::size_t Column = 0;
  std::string ColumnName;  // as the column line names it, in UTF-8
  std::string_view Text;   // the field as written; empty when the row has none there
  bool Missing = false;    // the row has no field there (a short row)
};

// The apertures a read fills with values and image lines: all of them, or those listed (by
// index). The others keep empty Values and no image line from their centroids.
struct TPyMovieSelection {
  bool AllApertures = true;
  std::vector<std::size_t> Apertures;

  static TPyMovieSelection Only(std::vector<std::size_t> Apertures) {
    return {false, std::move(Apertures)};
  }
  bool Reads(std::size_t Aperture) const;
};

struct TPyMovieFile {
  TTextLines Lines;  // the whole file: the texts below are views into it
  std::vector<TPyMovieAperture> Apertures;
  std::string Camera;          // from the metadata (ADV, RAVF, SER); empty when none names one
  bool FieldMode = false;      // frame numbers n.00 and n.50: each row is a field
  std::size_t ColumnLine = 0;  // index in Lines of the column line; rows follow it
  std::size_t ColumnCount = 0;

  // Per row, as written.
  std::vector<std::string_view> FrameTexts;
  std::vector<std::string_view> TimeTexts;
  std::vector<double> Frames;
  // Seconds since midnight of the first day, read exactly; a step back of more than 86,000 s
  // adds a day. NaN for an unreadable time: empty, not a time of day, or PyMovie's all-zero mark
  // of a failed read away from midnight.
  std::vector<double> Seconds;

  std::size_t RowCount() const { return FrameTexts.size(); }
  // The line number (from 1) of Row in the file.
  std::size_t LineNumber(std::size_t Row) const { return ColumnLine + Row + 2; }
  // The index of the aperture named Name (UTF-8); throws TNocturoError naming those there are.
  std::size_t FindAperture(std::string_view Name) const;
  // The field of Column in Row as written; nothing when the row has no field there, or none that
  // stands in its column (past the first empty value of a row short of fields).
  std::optional<std::string_view> FieldText(std::size_t Row, std::size_t Column) const;
  // Why Aperture has no value in Row: each of its columns read for it (signal, and avgbkg and
  // nmaskpx of a white aperture) whose field is missing or no number. Empty when every field is a
  // number: the value is then PyMovie's own "nan".
  std::vector<TPyMovieGap> Gaps(const TPyMovieAperture& Aperture, std::size_t Row) const;
};

// Reads a PyMovie light-curve file whole. Throws TNocturoError when the file cannot be read or is
// refused: not a PyMovie file, a row-sum file, no signal column, duplicate column names, an
// aperture name holding a comma, no data row, an empty line or a row with more fields than the
// column line, a frame number that is not a number. A row with fewer fields (a missing centroid)
// is read up to its first empty value; the columns past it have no value in that row.
TPyMovieFile ReadPyMovieFile(const std::string& Path, const TPyMovieSelection& Selection = {});
TPyMovieFile ParsePyMovieText(std::string_view Text, const TPyMovieSelection& Selection = {});
TPyMovieFile ParsePyMovieLines(TTextLines Lines, const TPyMovieSelection& Selection = {});

}  // namespace nocturo
