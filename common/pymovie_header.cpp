/*
 * Reads the part of a PyMovie file up to and including its column line. ReadPyMovieHeader finds
 * the column line and cuts its names. It also gathers the aperture blocks and the camera from the
 * comment lines above it, and notes whether those lines are valid UTF-8. PyMovieApertures then
 * pairs each signal- column with its sibling columns and its block, and converts names from
 * Windows-1252 when the header is not UTF-8.
 */
#include "common/pymovie_header.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"

namespace nocturo {

namespace {

constexpr std::string_view kNameLine = "# aperture name:";
// A block's entries follow its name line, each starting with this prefix; the trailing blank is
// part of it, so an entry is the text after it.
constexpr std::string_view kBlockLine = "# ____ ";
constexpr std::string_view kSignal = "signal-";

// Metadata keys that name the camera, the best first: ADV and AAV files name the camera model,
// SER and RAVF files the instrument.
constexpr std::array<std::string_view, 3> kCameraKeys = {"CAMERA-MODEL", "CAMERA", "INSTRUMENT"};

std::string LineText(std::size_t Index) {
  return DecimalText(Index + 1);
}

// An all-blank text gives an empty view; otherwise the view runs from the first to the last
// character not in Blanks, so "  a b " gives "a b".
std::string_view Trim(std::string_view Text, std::string_view Blanks = " \t") {
  const std::size_t First = Text.find_first_not_of(Blanks);
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(Blanks) - First + 1);
}

// The key of a metadata line ("#KEY: value", "# Key: value") in capitals, '_' and ' ' as '-'.
std::string MetadataKey(std::string_view Key) {
  // Only ASCII letters are raised, so "Camera model" and "camera_model" both give "CAMERA-MODEL",
  // as kCameraKeys spells it.
  std::string Result(Trim(Key));
  for (char& C : Result) {
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    if (C == '_' || C == ' ') C = '-';
  }
  return Result;
}

// The camera named by the metadata lines of the header, as written: SER's fixed-size fields
// come padded with NULs or blanks.
std::string_view FindCamera(const TTextLines& Lines, std::size_t End) {
  // Best is the rank of the key kept so far. Starting at the key count lets any listed key win,
  // while an unlisted key gets rank 3 from std::find's end and never does.
  std::size_t Best = kCameraKeys.size();
  std::string_view Camera;
  for (std::size_t I = 1; I < End; ++I) {
    const std::string_view Line = Lines[I];
    const std::size_t Colon = Line.find(':');
    if (Line.empty() || Line.front() != '#' || Colon == std::string_view::npos) continue;
    const std::string Key = MetadataKey(Line.substr(1, Colon - 1));
    const auto Found = std::find(kCameraKeys.begin(), kCameraKeys.end(), Key);
    const auto Rank = static_cast<std::size_t>(Found - kCameraKeys.begin());
    // The explicit length keeps the NUL in the blank set, so SER padding is stripped along with
    // blanks.
    const std::string_view Value = Trim(Line.substr(Colon + 1), std::string_view(" \t\0", 3));
    // The strict < keeps the first line of a rank, but a better key replaces it wherever it
    // stands: a CAMERA line after an INSTRUMENT line wins. An empty value is skipped, so a
    // lower-ranked key may still name the camera.
    if (Rank < Best && !Value.empty()) Best = Rank, Camera = Value;
  }
  return Camera;
}

std::vector<TPyMovieBlock> ReadBlocks(const TTextLines& Lines, std::size_t End) {
  std::vector<TPyMovieBlock> Blocks;
  bool InBlock = false;
  // InBlock ties entries to the name line above them: any line that starts neither a block nor an
  // entry ends the block, so a "# ____ " line after other text is ignored.
  for (std::size_t I = 1; I < End; ++I) {
    const std::string_view Line = Lines[I];
    if (Line.starts_with(kNameLine)) {
      const std::string_view Name = Trim(Line.substr(kNameLine.size()));
      if (Name.find(',') != std::string_view::npos)
        throw TNocturoError("The aperture name \"" + std::string(Name) + "\" (line " + LineText(I) +
                            ") holds a comma: PyMovie writes its columns unquoted, so every "
                            "column after it is shifted. Rename the aperture and write the "
                            "light curves again.");
      // Name is a view into Lines, so the blocks are valid only while those lines live.
      Blocks.push_back({Name, std::nullopt, false});
      InBlock = true;
    } else if (!Line.starts_with(kBlockLine)) {
      InBlock = false;
    } else if (InBlock) {
      const std::string_view Entry = Line.substr(kBlockLine.size());
      // An x,y line that ReadPyMovieXY cannot read sets XY to nothing, replacing any earlier
      // centre.
      if (Entry.starts_with("x,y:")) Blocks.back().XY = ReadPyMovieXY(Line);
      // substr(6) skips "color:"; only the exact trimmed word white marks a white aperture, and a
      // later colour line overrides an earlier one.
      if (Entry.starts_with("color:")) Blocks.back().White = Trim(Entry.substr(6)) == "white";
    }
  }
  return Blocks;
}

// Column names to their index; a name that repeats is refused.
std::unordered_map<std::string_view, std::size_t> IndexColumns(const TPyMovieHeader& Header) {
  // Keys are views into Header.Columns, so the map must not outlive the header.
  std::unordered_map<std::string_view, std::size_t> Index;
  Index.reserve(Header.Columns.size());
  for (std::size_t Column = 0; Column < Header.Columns.size(); ++Column) {
    const auto [At, Added] = Index.emplace(Header.Columns[Column], Column);
    // emplace keeps the first index, so both 1-based positions are reported: a name at indexes 3
    // and 7 is given as columns 4 and 8.
    if (!Added)
      throw TNocturoError("The column line (line " + LineText(Header.ColumnLine) +
                          ") of the PyMovie file names \"" + std::string(Header.Columns[Column]) +
                          "\" twice (columns " + DecimalText(At->second + 1) + " and " +
                          DecimalText(Column + 1) + ").");
  }
  return Index;
}

std::size_t ColumnOf(const std::unordered_map<std::string_view, std::size_t>& Index,
                     std::string_view Prefix, std::string_view Name) {
  // The key is built from the raw name, so "avgbkg-" and "obj1" look up "avgbkg-obj1"; a missing
  // column gives kNoPyMovieColumn.
  std::string Column(Prefix);
  Column += Name;
  const auto Found = Index.find(Column);
  return Found == Index.end() ? kNoPyMovieColumn : Found->second;
}

// The last number of Piece: "140", " 118" and "np.int64(140)" give 140, 118 and 140.
std::optional<double> LastNumber(std::string_view Piece) {
  constexpr std::string_view kNumberChars = "0123456789.-+";
  // The number ends at the last digit and reaches back over digits, '.', '-' and '+'. In
  // "np.int64(140)" the scan stops at '(', leaving "140"; a trailing ')' is dropped.
  const std::size_t Last = Piece.find_last_of("0123456789");
  if (Last == std::string_view::npos) return std::nullopt;
  const std::size_t Before = Piece.find_last_not_of(kNumberChars, Last);
  const std::size_t First = Before == std::string_view::npos ? 0 : Before + 1;
  return DecimalParse(Piece.substr(First, Last + 1 - First), "");
}

}  // namespace

std::optional<TPyMovieXY> ReadPyMovieXY(std::string_view Line) {
  // The first '(' and the last ')' are the outer pair, so nested calls stay inside:
  // "(np.int64(140), np.int64(118))" gives "np.int64(140), np.int64(118)".
  const std::size_t Open = Line.find('(');
  const std::size_t Close = Line.rfind(')');
  if (Open == std::string_view::npos || Close == std::string_view::npos || Close < Open)
    return std::nullopt;
  const std::string_view Inside = Line.substr(Open + 1, Close - Open - 1);
  const std::size_t Comma = Inside.find(',');
  // Exactly one comma is accepted; a single value or a three-value tuple gives no centre.
  if (Comma == std::string_view::npos || Inside.find(',', Comma + 1) != std::string_view::npos)
    return std::nullopt;
  const auto X = LastNumber(Inside.substr(0, Comma));
  const auto Y = LastNumber(Inside.substr(Comma + 1));
  // NaN and infinite coordinates are refused like unreadable ones.
  if (!X || !Y || !std::isfinite(*X) || !std::isfinite(*Y)) return std::nullopt;
  return TPyMovieXY{*X, *Y};
}

TPyMovieHeader ReadPyMovieHeader(const TTextLines& Lines) {
  if (Lines.empty() || Lines[0].find("PyMovie") == std::string_view::npos)
    throw TNocturoError(
        "This is not a PyMovie light-curve file: its first line does not name PyMovie.");
  TPyMovieHeader Header;
  std::size_t Line = 1;
  while (Line < Lines.size() && !Lines[Line].starts_with(kPyMovieColumnLineStart)) ++Line;
  if (Line == Lines.size())
    throw TNocturoError("The PyMovie file has no column line: no line begins \"" +
                        std::string(kPyMovieColumnLineStart) + "\".");
  // The byte limit holds even with the whole file in Lines, so this reader gives the same verdict
  // as one holding only the first kPyMovieHeaderBytes.
  if (Lines.EndOffset(Line) >= kPyMovieHeaderBytes)
    throw TNocturoError(std::string(kPyMovieHeaderTooLong));
  Header.ColumnLine = Line;
  CutFields(Lines[Line], Header.Columns);
  // The line-start test matched text only; cutting into fields also refuses a second field such as
  // "timeInfoX".
  if (Header.Columns[1] != "timeInfo")
    throw TNocturoError("The column line (line " + LineText(Line) +
                        ") of the PyMovie file does not begin \"" +
                        std::string(kPyMovieColumnLineStart) + "\".");
  Header.Blocks = ReadBlocks(Lines, Line);
  Header.Camera = FindCamera(Lines, Line);
  // The loop stops at the first line that is not valid UTF-8. One such line, from the first line
  // to the column line, makes every name be read as Windows-1252.
  for (std::size_t I = 0; I <= Line && Header.Utf8; ++I) Header.Utf8 = IsValidUtf8(Lines[I]);
  return Header;
}

std::vector<TPyMovieAperture> PyMovieApertures(const TPyMovieHeader& Header,
                                               const TTextLines& Lines) {
  const auto Index = IndexColumns(Header);
  const std::string ColumnLine = "The column line (line " + LineText(Header.ColumnLine) + ")";
  // A row-sum file is known either by a header line naming it or by a signal-row: column; both
  // feed RowSum.
  bool RowSum = false;
  for (std::size_t I = 1; I < Header.ColumnLine; ++I)
    RowSum = RowSum || Lines[I].find("Special row sum") != std::string_view::npos;

  std::vector<TPyMovieAperture> Apertures;
  // Columns 0 and 1 are FrameNum and timeInfo, so signal columns are sought from 2, and the
  // apertures keep their order.
  for (std::size_t Column = 2; Column < Header.Columns.size(); ++Column) {
    const std::string_view Text = Header.Columns[Column];
    if (!Text.starts_with(kSignal)) continue;
    const std::string_view Name = Text.substr(kSignal.size());
    RowSum = RowSum || Name.starts_with("row:");
    TPyMovieAperture Aperture;
    // Only the stored name is converted. The sibling columns and the block are matched with the
    // raw Name, since both are raw text of the same file.
    Aperture.Name = Header.Utf8 ? std::string(Name) : Windows1252ToUtf8(Name);
    Aperture.SignalColumn = Column;
    Aperture.AppsumColumn = ColumnOf(Index, "appsum-", Name);
    Aperture.AvgbkgColumn = ColumnOf(Index, "avgbkg-", Name);
    Aperture.NmaskpxColumn = ColumnOf(Index, "nmaskpx-", Name);
    Aperture.YCentroidColumn = ColumnOf(Index, "ycentroid-", Name);
    const auto Block = std::find_if(Header.Blocks.begin(), Header.Blocks.end(),
                                    [&](const TPyMovieBlock& B) { return B.Name == Name; });
    if (Block != Header.Blocks.end()) {
      Aperture.XY = Block->XY;
      Aperture.White = Block->White;
    }
    // Only a white aperture can lack background removal, and only when avgbkg or nmaskpx is
    // missing.
    Aperture.BackgroundRemoved = !Aperture.White || (Aperture.AvgbkgColumn != kNoPyMovieColumn &&
                                                     Aperture.NmaskpxColumn != kNoPyMovieColumn);
    Apertures.push_back(std::move(Aperture));
  }
  // This is tested after the loop, so a row-sum file is refused as such even though its signal-row
  // columns were taken as apertures.
  if (RowSum)
    throw TNocturoError(
        "This is a PyMovie \"special row sum\" file: it holds sums of image rows (signal-row:N "
        "columns), not the light curves of apertures that the checks read.");
  if (Apertures.empty())
    throw TNocturoError(ColumnLine +
                        " of the PyMovie file has no signal-NAME column: the file holds no "
                        "light curve to check.");
  return Apertures;
}

std::string Windows1252ToUtf8(std::string_view Text) {
  // Code points of the bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string Result;
  // Twice the size is only a capacity hint: ASCII takes one byte, Latin-1 bytes two, and some
  // table code points three.
  Result.reserve(Text.size() * 2);
  for (const char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    // Bytes 0x80 to 0x9F are looked up in kHigh; every other byte is its own code point.
    const char32_t Code = Byte >= 0x80 && Byte < 0xA0 ? kHigh[Byte - 0x80] : Byte;
    if (Code < 0x80) {
      Result += static_cast<char>(Code);
    } else if (Code < 0x800) {
      Result += static_cast<char>(0xC0 | (Code >> 6));
      Result += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
      // kHigh holds char16_t values, all below 0x10000, so three bytes always suffice.
      Result += static_cast<char>(0xE0 | (Code >> 12));
      Result += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
      Result += static_cast<char>(0x80 | (Code & 0x3F));
    }
  }
  return Result;
}

}  // namespace nocturo
