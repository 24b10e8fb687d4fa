#include "common/header_scan.h"

namespace nocturo {

bool CheckTangraHeader(TNocturoState& State) {
  return CheckTangraHeader(State, TTextLines::ReadPrefix(State.CsvFileName, kHeaderScanBytes));
}

bool CheckTangraHeader(TNocturoState& State, const TTextLines& Lines) {
  const std::size_t N = Lines.size();
  if (N == 0) return false;

  const bool TangraFound = Lines[0].starts_with("Tangra");
  if (TangraFound) State.TangraLine = std::string(Lines[0]);

  for (std::size_t I = 1; I < N; ++I) {
    if (Lines[I].find("Object") != std::string_view::npos) {
      State.ObjectLine = static_cast<std::uint32_t>(I);
      break;
    }
  }

  std::size_t HeaderLine = 0;
  for (std::size_t I = 1; I < N; ++I) {
    if (Lines[I].find("FrameNo") != std::string_view::npos) {
      HeaderLine = I;
      break;
    }
  }
  // The column header must be followed by at least one data row, which may lie past the start
  // of a file read in part.
  if (HeaderLine == 0 || (HeaderLine + 1 >= N && !Lines.MoreLinesFollow())) return false;
  State.FrameNoLine = static_cast<std::uint32_t>(HeaderLine);

  const std::string_view Header = Lines[HeaderLine];
  const bool TimeFound = Header.find("Time (UT)") != std::string_view::npos;
  switch (CountFields(Header)) {
    case 4:
      State.NbSignals = 1;
      break;
    case 6:
      State.NbSignals = 2;
      break;
    case 8:
      State.NbSignals = 3;
      break;
    case 10:
      State.NbSignals = 4;
      break;
    default:
      break;
  }
  return TangraFound && TimeFound;
}

}  // namespace nocturo
