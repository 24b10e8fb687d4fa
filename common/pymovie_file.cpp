#include "common/pymovie_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/parsers.h"
#include "common/pymovie_header.h"
#include "common/time_utils.h"

namespace nocturo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDay = 86400;
// A step back in time this large is a midnight crossing, not a backward run of frames.
constexpr double kMidnightStep = 86000;
// An all-zero time is midnight itself only between readable times this close to midnight.
constexpr double kMidnightWindow = 60;

std::string LineError(std::size_t LineNumber, const std::string& Text) {
  return "Line " + DecimalText(LineNumber) + " of the PyMovie file " + Text;
}

// A number of the rows: PyMovie writes its values and frame numbers with "%.2f" ("1468.00",
// "-28.00"), whose digits before the point (up to eight) are read here as one word; any other text
// goes to Reader. The value is DecimalParse's: the digits as one whole number, divided once by
// 100. The bytes of the row around Text, from Begin to End, can be read.
[[gnu::always_inline]] inline bool ReadNumber(const TPlainNumberReader& Reader,
                                              std::string_view Text, const char* Begin,
                                              const char* End, double& Value) {
  const std::size_t Size = Text.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (Size >= 4 && Size <= 12 && Text[Size - 3] == '.') {
      const bool Negative = Text[0] == '-';
      const char* const Digits = Text.data() + (Negative ? 1 : 0);
      const std::size_t Count = Size - 3 - (Negative ? 1 : 0);
      const auto Tens = static_cast<unsigned>(Text[Size - 2] - '0');
      const auto Units = static_cast<unsigned>(Text[Size - 1] - '0');
      const bool Plain = Count >= 1 && Count <= 8 && Tens <= 9 && Units <= 9;
      std::uint64_t Word = 0;
      bool Loaded = false;
      if (Plain && End - Digits >= 8) {
        std::memcpy(&Word, Digits, sizeof Word);
        Loaded = true;
      } else if (Plain && Digits + Count - Begin >= 8) {  // the digits that end the row's bytes
        std::memcpy(&Word, Digits + Count - 8, sizeof Word);
        Word >>= 8 * (8 - Count);
        Loaded = true;
      }
      std::uint64_t Whole = 0;
      if (Loaded && TPlainNumberReader::ReadEightDigits(Word, Count, Whole)) {
        const double Magnitude = static_cast<double>(Whole * 100 + Tens * 10 + Units) / 100;
        Value = Negative ? -Magnitude : Magnitude;
        return true;
      }
    }
  }
  return Reader.Read(Text, Begin, End, Value);
}

// Seconds of day of a time, as ExactSecondsOfDay reads it; NaN when it cannot. PyMovie's own form
// "[hh:mm:ss.f…]" (two digits each, 1 to 9 decimals) is read here in one go, with the same sums:
// the general reader's scans would cost the rows a quarter of their time.
double SecondsOfDay(std::string_view Text) {
  const std::size_t Size = Text.size();
  if (Size >= 12 && Size <= 20 && Text[0] == '[' && Text[3] == ':' && Text[6] == ':' &&
      Text[9] == '.' && Text[Size - 1] == ']') {
    unsigned Digits[6];
    static constexpr std::size_t kDigitAt[6] = {1, 2, 4, 5, 7, 8};
    bool Plain = true;
    for (std::size_t I = 0; I < 6; ++I) {
      Digits[I] = static_cast<unsigned>(Text[kDigitAt[I]] - '0');
      Plain = Plain && Digits[I] <= 9;
    }
    std::int64_t Fraction = 0;
    std::int64_t Scale = 1;
    for (std::size_t At = 10; At + 1 < Size; ++At, Scale *= 10) {
      const auto Digit = static_cast<unsigned>(Text[At] - '0');
      Plain = Plain && Digit <= 9;
      Fraction = Fraction * 10 + Digit;
    }
    const std::int64_t Hours = Digits[0] * 10 + Digits[1];
    const std::int64_t Minutes = Digits[2] * 10 + Digits[3];
    const std::int64_t Seconds = Digits[4] * 10 + Digits[5];
    if (Plain && Hours <= 23 && Minutes <= 59 && Seconds <= 59) {
      const std::int64_t Whole = Hours * 3600 + Minutes * 60 + Seconds;
      return static_cast<double>(Whole * 1000000000 + Fraction * (1000000000 / Scale)) / 1e9;
    }
  }
  return ExactSecondsOfDay(Text).value_or(kNaN);
}

// The columns the rows are read for, in column order, and where each one's values go.
struct TNeededColumns {
  std::vector<std::size_t> Columns;
  std::vector<std::vector<double>> Values;

  TNeededColumns(const std::vector<TPyMovieAperture>& Apertures, std::size_t Rows,
                 const TPyMovieSelection& Selection) {
    for (std::size_t Index = 0; Index < Apertures.size(); ++Index) {
      if (!Selection.Reads(Index)) continue;
      const TPyMovieAperture& Aperture = Apertures[Index];
      Columns.push_back(Aperture.SignalColumn);
      if (Aperture.White && Aperture.BackgroundRemoved) {
        Columns.push_back(Aperture.AvgbkgColumn);
        Columns.push_back(Aperture.NmaskpxColumn);
      }
      if (Aperture.YCentroidColumn != kNoPyMovieColumn) Columns.push_back(Aperture.YCentroidColumn);
    }
    std::sort(Columns.begin(), Columns.end());
    Columns.erase(std::unique(Columns.begin(), Columns.end()), Columns.end());
    Values.assign(Columns.size(), std::vector<double>(Rows));
  }

  std::vector<double>& Of(std::size_t Column) {
    return Values[static_cast<std::size_t>(
        std::lower_bound(Columns.begin(), Columns.end(), Column) - Columns.begin())];
  }
};

// One data row: its fields found by the positions of its commas.
class TRowFields {
 public:
  explicit TRowFields(std::size_t Columns) : Commas(Columns) {}

  // False when the row has more fields than the column line.
  bool Cut(std::string_view Row) {
    Line = Row;
    Found = FindCommas(Line, 0, Commas.size(), Commas.data());
    return Found < Commas.size();
  }
  std::size_t Count() const { return Found + 1; }
  std::string_view operator[](std::size_t Field) const {
    const std::size_t Begin = Field == 0 ? 0 : Commas[Field - 1] + 1;
    const std::size_t End = Field < Found ? Commas[Field] : Line.size();
    return Line.substr(Begin, End - Begin);
  }
  // The fields that stand in their columns. A row short of fields lost one where a value is
  // missing (PyMovie writes one empty field for a missing centroid pair): the fields after the
  // first empty value cannot be told apart.
  std::size_t Trusted(std::size_t Columns) const {
    if (Count() == Columns) return Columns;
    for (std::size_t Field = 2; Field < Count(); ++Field)
      if ((*this)[Field].empty()) return Field + 1;
    return Count();
  }

 private:
  std::vector<std::size_t> Commas;
  std::size_t Found = 0;
  std::string_view Line;
};

void ReadRows(TPyMovieFile& File, TNeededColumns& Needed, std::size_t Rows) {
  const std::size_t First = File.ColumnLine + 1;
  const std::size_t Columns = File.ColumnCount;
  File.FrameTexts.resize(Rows);
  File.TimeTexts.resize(Rows);
  File.Frames.resize(Rows);
  File.Seconds.resize(Rows);
  const TPlainNumberReader Reader("");
  TRowFields Fields(Columns);
  std::size_t MostFields = 0;
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    const std::string_view Line = File.Lines[First + Row];
    if (Line.empty())
      throw TNocturoError(LineError(First + Row + 1, "is empty, yet data rows follow it."));
    if (!Fields.Cut(Line))
      throw TNocturoError(LineError(
          First + Row + 1, "has more fields than the " + DecimalText(Columns) +
                               " columns of its column line (line " + DecimalText(First) + ")."));
    MostFields = std::max(MostFields, Fields.Count());
    const char* const Begin = Line.data();
    const char* const End = Begin + Line.size();
    const std::string_view Frame = Fields[0];
    if (!ReadNumber(Reader, Frame, Begin, End, File.Frames[Row]) ||
        !std::isfinite(File.Frames[Row]))
      throw TNocturoError(
          LineError(First + Row + 1,
                    "has the frame number \"" + std::string(Frame) + "\", which is not a number."));
    File.FrameTexts[Row] = Frame;
    File.TimeTexts[Row] = Fields.Count() > 1 ? Fields[1] : std::string_view(End, 0);
    File.Seconds[Row] = SecondsOfDay(File.TimeTexts[Row]);
    const std::size_t Trusted = Fields.Trusted(Columns);
    for (std::size_t Slot = 0; Slot < Needed.Columns.size(); ++Slot) {
      const std::size_t Column = Needed.Columns[Slot];
      double& Value = Needed.Values[Slot][Row];
      if (Column >= Trusted || !ReadNumber(Reader, Fields[Column], Begin, End, Value)) Value = kNaN;
    }
  }
  // An aperture name with a comma adds columns to the column line that no row has.
  if (MostFields < Columns)
    throw TNocturoError("The column line (line " + DecimalText(First) +
                        ") of the PyMovie file has " + DecimalText(Columns) +
                        " columns, but no data row has more than " + DecimalText(MostFields) +
                        " fields: an aperture name holding a comma shifts the columns. Rename "
                        "the aperture and write the light curves again.");
}

// PyMovie writes an all-zero time when it could not read one. It is midnight itself only when
// the readable times around it (Before, After; NaN for none) are close to midnight on its sides.
bool AtMidnight(double Before, double After) {
  const bool HasBefore = !std::isnan(Before);
  const bool HasAfter = !std::isnan(After);
  return (HasBefore || HasAfter) && (!HasBefore || Before >= kDay - kMidnightWindow) &&
         (!HasAfter || After <= kMidnightWindow);
}

void MarkFailedReads(std::vector<double>& Seconds) {
  double Before = kNaN;
  for (std::size_t Row = 0; Row < Seconds.size();) {
    if (Seconds[Row] != 0) {
      if (!std::isnan(Seconds[Row])) Before = Seconds[Row];
      ++Row;
      continue;
    }
    // The stretch of zero and unreadable times, and the first readable time after it.
    std::size_t End = Row;
    while (End < Seconds.size() && !(Seconds[End] > 0)) ++End;
    const double After = End < Seconds.size() ? Seconds[End] : kNaN;
    if (!AtMidnight(Before, After))
      for (; Row < End; ++Row)
        if (Seconds[Row] == 0) Seconds[Row] = kNaN;
    Row = End;
  }
}

// Seconds of day Days days on, rounded once from whole nanoseconds as the time itself was.
double AfterDays(double Seconds, std::int64_t Days) {
  constexpr std::int64_t kExactDays = 100000;  // nanoseconds fit 64 bits
  if (Days > kExactDays) return Seconds + static_cast<double>(Days) * kDay;
  const auto Nanoseconds = static_cast<std::int64_t>(std::llround(Seconds * 1e9));
  return static_cast<double>(Nanoseconds + Days * 86400 * 1000000000LL) / 1e9;
}

void CountDays(std::vector<double>& Seconds) {
  double Previous = kNaN;
  std::int64_t Days = 0;
  for (double& Time : Seconds) {
    if (std::isnan(Time)) continue;
    if (Time < Previous - kMidnightStep) ++Days;
    Previous = Time;
    if (Days > 0) Time = AfterDays(Time, Days);
  }
}

std::optional<double> Median(const std::vector<double>& Values) {
  std::vector<double> Finite;
  Finite.reserve(Values.size());
  for (const double Value : Values)
    if (std::isfinite(Value)) Finite.push_back(Value);
  if (Finite.empty()) return std::nullopt;
  const auto Middle = Finite.begin() + static_cast<std::ptrdiff_t>(Finite.size() / 2);
  std::nth_element(Finite.begin(), Middle, Finite.end());
  if (Finite.size() % 2 == 1) return *Middle;
  return (*std::max_element(Finite.begin(), Middle) + *Middle) / 2;
}

void FillApertures(TPyMovieFile& File, TNeededColumns& Needed, const TPyMovieSelection& Selection) {
  for (std::size_t Index = 0; Index < File.Apertures.size(); ++Index) {
    if (!Selection.Reads(Index)) continue;
    TPyMovieAperture& Aperture = File.Apertures[Index];
    Aperture.Values = std::move(Needed.Of(Aperture.SignalColumn));
    if (Aperture.White && Aperture.BackgroundRemoved) {
      const std::vector<double>& Background = Needed.Of(Aperture.AvgbkgColumn);
      const std::vector<double>& Pixels = Needed.Of(Aperture.NmaskpxColumn);
      for (std::size_t Row = 0; Row < Aperture.Values.size(); ++Row)
        Aperture.Values[Row] -= std::abs(Pixels[Row]) * Background[Row];
    }
    if (Aperture.YCentroidColumn != kNoPyMovieColumn)
      Aperture.ImageLine = Median(Needed.Of(Aperture.YCentroidColumn));
    if (!Aperture.ImageLine && Aperture.XY) Aperture.ImageLine = Aperture.XY->Y;
  }
}

}  // namespace

bool LooksLikePyMovie(std::string_view Prefix) {
  if (Prefix.starts_with("\xEF\xBB\xBF")) Prefix.remove_prefix(3);
  const std::size_t FirstEnd = std::min(Prefix.find_first_of("\r\n"), Prefix.size());
  if (Prefix.substr(0, FirstEnd).find("PyMovie") == std::string_view::npos) return false;
  for (std::size_t At = Prefix.find(kPyMovieColumnLineStart, FirstEnd);
       At != std::string_view::npos; At = Prefix.find(kPyMovieColumnLineStart, At + 1))
    if (Prefix[At - 1] == '\n' || Prefix[At - 1] == '\r') return true;
  return false;
}

bool LooksLikePyMovie(const TTextLines& Lines) {
  if (Lines.empty() || Lines[0].find("PyMovie") == std::string_view::npos) return false;
  return std::any_of(Lines.All().begin() + 1, Lines.All().end(), [](std::string_view Line) {
    return Line.starts_with(kPyMovieColumnLineStart);
  });
}

std::size_t TPyMovieFile::FindAperture(std::string_view Name) const {
  std::string Names;
  for (std::size_t Index = 0; Index < Apertures.size(); ++Index) {
    if (Apertures[Index].Name == Name) return Index;
    Names.append(Index == 0 ? "\"" : ", \"").append(Apertures[Index].Name).append("\"");
  }
  throw TNocturoError("The PyMovie file has no aperture named \"" + std::string(Name) +
                      "\"; its apertures are " + Names + ".");
}

bool TPyMovieSelection::Reads(std::size_t Aperture) const {
  return AllApertures || std::find(Apertures.begin(), Apertures.end(), Aperture) != Apertures.end();
}

std::optional<std::string_view> TPyMovieFile::FieldText(std::size_t Row, std::size_t Column) const {
  TRowFields Fields(ColumnCount);
  if (Row >= RowCount() || !Fields.Cut(Lines[ColumnLine + 1 + Row]) ||
      Column >= Fields.Trusted(ColumnCount))
    return std::nullopt;
  return Fields[Column];
}

std::vector<TPyMovieGap> TPyMovieFile::Gaps(const TPyMovieAperture& Aperture,
                                            std::size_t Row) const {
  std::vector<std::pair<std::size_t, std::string_view>> Columns = {
      {Aperture.SignalColumn, "signal-"}};
  if (Aperture.White && Aperture.BackgroundRemoved) {
    Columns.emplace_back(Aperture.AvgbkgColumn, "avgbkg-");
    Columns.emplace_back(Aperture.NmaskpxColumn, "nmaskpx-");
  }
  std::vector<TPyMovieGap> Gaps;
  for (const auto& [Column, Prefix] : Columns) {
    const std::optional<std::string_view> Text = FieldText(Row, Column);
    if (Text && DecimalParse(*Text, "")) continue;
    Gaps.push_back({Column, std::string(Prefix) + Aperture.Name, Text.value_or(""), !Text});
  }
  return Gaps;
}

TPyMovieFile ReadPyMovieFile(const std::string& Path, const TPyMovieSelection& Selection) {
  return ParsePyMovieLines(TTextLines::ReadFile(Path), Selection);
}

TPyMovieFile ParsePyMovieText(std::string_view Text, const TPyMovieSelection& Selection) {
  return ParsePyMovieLines(TTextLines::FromText(Text), Selection);
}

TPyMovieFile ParsePyMovieLines(TTextLines Lines, const TPyMovieSelection& Selection) {
  TPyMovieFile File;
  File.Lines = std::move(Lines);
  const TPyMovieHeader Header = ReadPyMovieHeader(File.Lines);
  File.Apertures = PyMovieApertures(Header, File.Lines);
  File.ColumnLine = Header.ColumnLine;
  File.ColumnCount = Header.Columns.size();
  File.Camera = Header.Utf8 ? std::string(Header.Camera) : Windows1252ToUtf8(Header.Camera);

  // Empty lines after the last row are no rows.
  const std::size_t First = File.ColumnLine + 1;
  std::size_t End = File.Lines.size();
  while (End > First && File.Lines[End - 1].empty()) --End;
  if (End == First)
    throw TNocturoError("The PyMovie file has no data row after its column line (line " +
                        DecimalText(First) + ").");
  TNeededColumns Needed(File.Apertures, End - First, Selection);
  ReadRows(File, Needed, End - First);
  File.FieldMode = std::any_of(File.Frames.begin(), File.Frames.end(),
                               [](double Frame) { return Frame != std::floor(Frame); });
  MarkFailedReads(File.Seconds);
  CountDays(File.Seconds);
  FillApertures(File, Needed, Selection);
  return File;
}

}  // namespace nocturo
