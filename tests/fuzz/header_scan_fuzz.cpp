// The header scan of a file on disk against the same bytes cut into lines in memory, the start
// of a file read at a limit the input picks against the whole of it, and the camera name of any
// header long enough to have one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/header_scan.h"
#include "common/text_lines.h"
#include "common/time_utils.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using nocturo::fuzz::Expect;

// The first line after the first that holds Word, or the number of lines when none does.
std::size_t FirstLineWith(const nocturo::TTextLines& Lines, std::string_view Word) {
  for (std::size_t I = 1; I < Lines.size(); ++I)
    if (Lines[I].find(Word) != std::string_view::npos) return I;
  return Lines.size();
}

// The scan of the first lines of a file (Start) against that of all its lines (Whole, which gave
// Recognised and the state Expected): the same whenever the column header lies within the first
// lines, and the "Object" line too for ObjectLine; a refusal otherwise.
void ExpectSameAsWhole(const nocturo::TTextLines& Start, bool StartRecognised,
                       const nocturo::TNocturoState& FromStart, const nocturo::TTextLines& Whole,
                       bool Recognised, const nocturo::TNocturoState& Expected) {
  Expect(Start.size() <= Whole.size() &&
             std::equal(Start.All().begin(), Start.All().end(), Whole.All().begin()),
         "the start of a file that is not its first lines");
  Expect(Start.MoreLinesFollow() == (Whole.size() > Start.size()),
         "the start of a file wrong about the lines that follow");
  if (FirstLineWith(Whole, "FrameNo") >= Start.size()) {
    Expect(!StartRecognised, "a file recognised without its column header");
    return;
  }
  Expect(StartRecognised == Recognised, "the start and the whole of a file disagree");
  Expect(FromStart.TangraLine == Expected.TangraLine &&
             FromStart.FrameNoLine == Expected.FrameNoLine &&
             FromStart.NbSignals == Expected.NbSignals,
         "the start and the whole of a file leave different header lines");
  if (FirstLineWith(Whole, "Object") < Start.size())
    Expect(FromStart.ObjectLine == Expected.ObjectLine,
           "the start and the whole of a file leave different object lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  const std::string Path = nocturo::fuzz::TFuzzFolder::Get().WriteInput(Text);
  const nocturo::TTextLines Lines = nocturo::TTextLines::FromText(Text);
  nocturo::TNocturoState FromText;
  const bool Recognised = nocturo::CheckTangraHeader(FromText, Lines);
  if (Recognised) {
    Expect(FromText.FrameNoLine + 1 < Lines.size(), "a recognised file without a data row");
    Expect(FromText.NbSignals <= 4, "a signal count out of range");
  }

  // The scan of the file reads its first kHeaderScanBytes: the whole of any shorter file.
  nocturo::TNocturoState FromFile;
  FromFile.CsvFileName = Path;
  const bool FileRecognised = nocturo::CheckTangraHeader(FromFile);
  ExpectSameAsWhole(nocturo::TTextLines::ReadPrefix(Path, nocturo::kHeaderScanBytes),
                    FileRecognised, FromFile, Lines, Recognised, FromText);
  if (Size <= nocturo::kHeaderScanBytes)
    Expect(FileRecognised == Recognised && FromFile.ObjectLine == FromText.ObjectLine,
           "file and text disagree");

  // The same at a limit the input picks, for line breaks and rows at every place of the limit.
  const std::size_t Limit = Size < 2 ? Size : ((std::size_t{Data[0]} << 8) | Data[1]) % (Size + 1);
  const nocturo::TTextLines Start = nocturo::TTextLines::ReadPrefix(Path, Limit);
  nocturo::TNocturoState FromStart;
  const bool StartRecognised = nocturo::CheckTangraHeader(FromStart, Start);
  ExpectSameAsWhole(Start, StartRecognised, FromStart, Lines, Recognised, FromText);

  if (Lines.size() >= 8) nocturo::GetCameraName(Lines);
  return 0;
}
