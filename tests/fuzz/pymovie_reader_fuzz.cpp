// The PyMovie reader on any text: a file read or a TNocturoError, never a crash, a hang or a
// sanitizer report. What it reads holds together: every column has one entry per row; the frame
// and time texts are the first fields of their rows; frames, times and the values of full rows are
// what the general readers make of their fields; names and camera are UTF-8 and each aperture is
// found by its name.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/parsers.h"
#include "common/pymovie_file.h"
#include "common/text_lines.h"
#include "common/time_utils.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;
using nocturo::fuzz::SameDouble;

// A time as the reader leaves it: what ExactSecondsOfDay reads, or NaN for an unreadable time or
// a failed read (all zero), a whole number of days later after a midnight.
void ExpectTime(std::string_view Text, double Seconds) {
  const auto Time = nocturo::ExactSecondsOfDay(Text);
  if (!Time) return Expect(std::isnan(Seconds), "an unreadable time read");
  if (std::isnan(Seconds)) return Expect(*Time == 0, "a readable time lost");
  if (Seconds < 86400) return Expect(SameDouble(Seconds, *Time), "a time read wrongly");
  const double Days = (Seconds - *Time) / 86400;
  Expect(std::fabs(Days - std::round(Days)) < 1e-6, "a time moved by other than whole days");
}

void ExpectRows(const nocturo::TPyMovieFile& File) {
  const std::size_t Rows = File.RowCount();
  Expect(Rows > 0, "a file read without a row");
  Expect(File.TimeTexts.size() == Rows && File.Frames.size() == Rows && File.Seconds.size() == Rows,
         "row columns of different lengths");
  std::vector<std::string_view> Fields;
  bool Fields50 = false;
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    nocturo::CutFields(File.Lines[File.LineNumber(Row) - 1], Fields);
    Expect(Fields.size() <= File.ColumnCount, "a row longer than the column line read");
    Expect(File.FrameTexts[Row] == Fields[0] &&
               File.TimeTexts[Row] == nocturo::FieldOrEmpty(Fields, 1),
           "frame or time text not the row's");
    const auto Frame = nocturo::DecimalParse(Fields[0], "");
    Expect(Frame && SameDouble(*Frame, File.Frames[Row]), "a frame number read wrongly");
    Fields50 = Fields50 || *Frame != std::floor(*Frame);
    ExpectTime(File.TimeTexts[Row], File.Seconds[Row]);
    if (Fields.size() < File.ColumnCount) continue;
    for (const nocturo::TPyMovieAperture& Aperture : File.Apertures) {
      if (Aperture.White) continue;
      const auto Value = nocturo::DecimalParse(Fields[Aperture.SignalColumn], "");
      Expect(SameDouble(Aperture.Values[Row],
                        Value.value_or(std::numeric_limits<double>::quiet_NaN())),
             "a value read wrongly");
    }
  }
  Expect(File.FieldMode == Fields50, "field mode wrong");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  nocturo::TPyMovieFile File;
  try {
    File = nocturo::ParsePyMovieText(Text);
  } catch (const nocturo::TNocturoError&) {
    return 0;
  }
  Expect(nocturo::LooksLikePyMovie(Text) && nocturo::LooksLikePyMovie(File.Lines),
         "a file read that does not look like PyMovie");
  ExpectRows(File);
  Expect(!File.Apertures.empty(), "a file read without an aperture");
  for (std::size_t Index = 0; Index < File.Apertures.size(); ++Index) {
    const nocturo::TPyMovieAperture& Aperture = File.Apertures[Index];
    Expect(nocturo::IsValidUtf8(Aperture.Name), "a name not in UTF-8");
    Expect(File.FindAperture(Aperture.Name) == Index, "an aperture not found by its name");
    Expect(Aperture.Values.size() == File.RowCount(), "values not one per row");
    Expect(!Aperture.ImageLine || std::isfinite(*Aperture.ImageLine), "an image line not finite");
  }
  Expect(nocturo::IsValidUtf8(File.Camera), "a camera name not in UTF-8");
  return 0;
}
