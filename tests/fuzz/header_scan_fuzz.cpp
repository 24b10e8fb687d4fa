// The header scan (Tangra and PyMovie) of a file on disk against the same bytes cut into lines in
// memory, the start of a file read at a limit the input picks against the whole of it, and the
// camera name of any header long enough to have one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/header_scan.h"
#include "common/pymovie_header.h"
#include "common/text_lines.h"
#include "common/time_utils.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;

// What a header scan gave: recognised or not, the reason when it refused a PyMovie header, and
// the state it left.
struct TScan {
  bool Recognised = false;
  std::string Refusal;
  nocturo::TNocturoState State;
};

TScan Scan(const nocturo::TTextLines& Lines) {
  TScan Result;
  try {
    Result.Recognised = nocturo::CheckTangraHeader(Result.State, Lines);
  } catch (const nocturo::TNocturoError& Error) {
    Result.Refusal = Error.what();
    Expect(!Result.Refusal.empty(), "a refusal without a reason");
  }
  return Result;
}

// The first line after the first that holds Word (or begins with it, for AtStart), or the number
// of lines when none does.
std::size_t FirstLineWith(const nocturo::TTextLines& Lines, std::string_view Word,
                          bool AtStart = false) {
  for (std::size_t I = 1; I < Lines.size(); ++I)
    if (AtStart ? Lines[I].starts_with(Word) : Lines[I].find(Word) != std::string_view::npos)
      return I;
  return Lines.size();
}

// The first line after Line that is not empty, or the number of lines when none is.
std::size_t NextRow(const nocturo::TTextLines& Lines, std::size_t Line) {
  while (++Line < Lines.size() && Lines[Line].empty()) {
  }
  return std::min(Line, Lines.size());
}

// The scan of the first lines of a file (Start) against that of all its lines (Whole). A Tangra
// export is known by its "FrameNo" line, a PyMovie file by its column line and the first row
// after it: with each of these that the whole file has lying within the first lines, both scans
// give the same (the "Object" line too, when it lies there); with no column line there, the
// start is refused without a reason.
void ExpectSameAsWhole(const nocturo::TTextLines& Start, const TScan& FromStart,
                       const nocturo::TTextLines& Whole, const TScan& Expected) {
  Expect(Start.size() <= Whole.size() &&
             std::equal(Start.All().begin(), Start.All().end(), Whole.All().begin()),
         "the start of a file that is not its first lines");
  Expect(Start.MoreLinesFollow() == (Whole.size() > Start.size()),
         "the start of a file wrong about the lines that follow");
  const std::size_t None = Whole.size();
  const auto Within = [&](std::size_t Line) { return Line < Start.size(); };
  const std::size_t TangraColumns = FirstLineWith(Whole, "FrameNo");
  const std::size_t PyMovieColumns =
      FirstLineWith(Whole, nocturo::kPyMovieColumnLineStart, /*AtStart=*/true);
  const std::size_t PyMovieRow = PyMovieColumns == None ? None : NextRow(Whole, PyMovieColumns);
  if (!Within(TangraColumns) && !Within(PyMovieColumns)) {
    Expect(!FromStart.Recognised && FromStart.Refusal.empty(),
           "a file recognised or refused with a reason without its column header");
    return;
  }
  const bool AllWithin = (TangraColumns == None || Within(TangraColumns)) &&
                         (PyMovieColumns == None || Within(PyMovieRow));
  const bool TangraWithin = Within(TangraColumns) && Expected.Recognised &&
                            Expected.State.Source.Format == nocturo::TRecordingFormat::Tangra;
  if (!AllWithin && !TangraWithin) return;
  Expect(FromStart.Recognised == Expected.Recognised && FromStart.Refusal == Expected.Refusal,
         "the start and the whole of a file disagree");
  Expect(FromStart.State.TangraLine == Expected.State.TangraLine &&
             FromStart.State.FrameNoLine == Expected.State.FrameNoLine &&
             FromStart.State.NbSignals == Expected.State.NbSignals &&
             FromStart.State.Source.Format == Expected.State.Source.Format,
         "the start and the whole of a file leave different header lines");
  if (FirstLineWith(Whole, "Object") < Start.size())
    Expect(FromStart.State.ObjectLine == Expected.State.ObjectLine,
           "the start and the whole of a file leave different object lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  const std::string Path = nocturo::fuzz::TFuzzFolder::Get().WriteInput(Text);
  const nocturo::TTextLines Lines = nocturo::TTextLines::FromText(Text);
  const TScan FromText = Scan(Lines);
  if (FromText.Recognised) {
    Expect(FromText.State.FrameNoLine + 1 < Lines.size(), "a recognised file without a data row");
    if (FromText.State.Source.Format == nocturo::TRecordingFormat::Tangra)
      Expect(FromText.State.NbSignals <= 4, "a signal count out of range");
  }

  // The scan of the file reads its first kHeaderScanBytes: the whole of any shorter file.
  TScan FromFile;
  FromFile.State.CsvFileName = Path;
  try {
    FromFile.Recognised = nocturo::CheckTangraHeader(FromFile.State);
  } catch (const nocturo::TNocturoError& Error) {
    FromFile.Refusal = Error.what();
  }
  // ... or on, up to a PyMovie column line past them.
  nocturo::TTextLines ScanStart = nocturo::TTextLines::ReadPrefix(Path, nocturo::kHeaderScanBytes);
  if (nocturo::PyMovieHeaderGoesOn(ScanStart))
    ScanStart = nocturo::TTextLines::ReadPrefix(Path, nocturo::kPyMovieHeaderBytes);
  if (nocturo::PyMovieHeaderGoesOn(ScanStart))  // no column line within the bound: refused
    Expect(FromFile.Refusal == nocturo::kPyMovieHeaderTooLong, "a header past the bound taken");
  else
    ExpectSameAsWhole(ScanStart, FromFile, Lines, FromText);
  if (Size <= nocturo::kHeaderScanBytes)
    Expect(FromFile.Recognised == FromText.Recognised && FromFile.Refusal == FromText.Refusal &&
               FromFile.State.ObjectLine == FromText.State.ObjectLine,
           "file and text disagree");

  // The same at a limit the input picks, for line breaks and rows at every place of the limit.
  const std::size_t Limit = Size < 2 ? Size : ((std::size_t{Data[0]} << 8) | Data[1]) % (Size + 1);
  const nocturo::TTextLines Start = nocturo::TTextLines::ReadPrefix(Path, Limit);
  ExpectSameAsWhole(Start, Scan(Start), Lines, FromText);

  if (Lines.size() >= 8) nocturo::GetCameraName(Lines);
  return 0;
}
