// The header scan of a file on disk against the same bytes cut into lines in memory, and the
// camera name of any header long enough to have one.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "header_scan.h"
#include "text_lines.h"
#include "time_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using nocturo::fuzz::Expect;
  const std::string_view Text = nocturo::fuzz::AsText(Data, Size);
  nocturo::TNocturoState FromFile, FromText;
  FromFile.CsvFileName = nocturo::fuzz::TFuzzFolder::Get().WriteInput(Text);
  const bool Recognised = nocturo::CheckTangraHeader(FromFile);
  const nocturo::TTextLines Lines = nocturo::TTextLines::FromText(Text);
  Expect(nocturo::CheckTangraHeader(FromText, Lines) == Recognised, "file and text disagree");
  Expect(FromFile.TangraLine == FromText.TangraLine && FromFile.ObjectLine == FromText.ObjectLine &&
             FromFile.FrameNoLine == FromText.FrameNoLine &&
             FromFile.NbSignals == FromText.NbSignals,
         "file and text leave different header lines");
  if (Recognised) {
    Expect(FromText.FrameNoLine + 1 < Lines.size(), "a recognised file without a data row");
    Expect(FromText.NbSignals <= 4, "a signal count out of range");
  }
  if (Lines.size() >= 8) nocturo::GetCameraName(Lines);
  return 0;
}
