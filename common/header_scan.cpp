/*
 * Recognises the start of a Tangra export, or failing that a PyMovie light-curve file, and records
 * in TNocturoState the lines where its header parts lie. The one-argument CheckTangraHeader reads
 * a prefix of CsvFileName, rereads a longer prefix while a PyMovie header is still unfinished, and
 * hands the lines to the two-argument form. That form clears the Source lists, tries the Tangra
 * scan, and only when it fails tries the PyMovie reader.
 */
#include "common/header_scan.h"

#include <algorithm>
#include <limits>

#include "common/nocturo_error.h"
#include "common/number_forms.h"
#include "common/pymovie_file.h"
#include "common/pymovie_header.h"

namespace nocturo {

namespace {

// ObjectLine, FrameNoLine and NbSignals are written whenever found, even when the result is false.
// The result is true only for a first line starting "Tangra" and a column header holding "Time
// (UT)".
bool ScanTangraHeader(TNocturoState& State, const TTextLines& Lines) {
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
  // Each signal adds two fields to a base of two, so 8 fields give 3 signals. Any other count
  // leaves NbSignals as it was.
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

void ScanPyMovieHeader(TNocturoState& State, const TTextLines& Lines) {
  const TPyMovieHeader Header = ReadPyMovieHeader(Lines);
  const std::vector<TPyMovieAperture> Apertures = PyMovieApertures(Header, Lines);
  // Blank lines after the column line are skipped. The first nonblank line is the data row that
  // must exist, unless the prefix was cut before it.
  std::size_t Row = Header.ColumnLine + 1;
  while (Row < Lines.size() && Lines[Row].empty()) ++Row;
  if (Row == Lines.size() && !Lines.MoreLinesFollow())
    throw TNocturoError("The PyMovie file has no data row after its column line (line " +
                        DecimalText(Header.ColumnLine + 1) + ").");

  State.Source.Format = TRecordingFormat::PyMovie;
  for (const TPyMovieAperture& Aperture : Apertures)
    State.Source.Apertures.push_back({Aperture.Name, Aperture.White, Aperture.BackgroundRemoved});
  State.TangraLine = std::string(Lines[0]);
  State.ObjectLine = 0;
  State.FrameNoLine = static_cast<std::uint32_t>(Header.ColumnLine);
  // The aperture count is clamped to the largest uint16_t.
  State.NbSignals = static_cast<std::uint16_t>(
      std::min<std::size_t>(Apertures.size(), std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

bool PyMovieHeaderGoesOn(const TTextLines& Lines) {
  // A first line naming PyMovie with no column line after it yet.
  return Lines.MoreLinesFollow() && !Lines.empty() && !Lines[0].starts_with("Tangra") &&
         Lines[0].find("PyMovie") != std::string_view::npos && !LooksLikePyMovie(Lines);
}

bool CheckTangraHeader(TNocturoState& State) {
  TTextLines Lines = TTextLines::ReadPrefix(State.CsvFileName, kHeaderScanBytes);
  // A PyMovie column line not yet reached within kHeaderScanBytes leads to one reread at
  // kPyMovieHeaderBytes. If it is still unreached, the call throws rather than refusing the file.
  if (PyMovieHeaderGoesOn(Lines)) {
    Lines = TTextLines::ReadPrefix(State.CsvFileName, kPyMovieHeaderBytes);
    if (PyMovieHeaderGoesOn(Lines)) throw TNocturoError(std::string(kPyMovieHeaderTooLong));
  }
  return CheckTangraHeader(State, Lines);
}

bool CheckTangraHeader(TNocturoState& State, const TTextLines& Lines) {
  // The lists are cleared first so that entries from an earlier scan of the same State do not
  // remain.
  State.Source.Format = TRecordingFormat::Tangra;
  State.Source.Apertures.clear();
  State.Source.Objects.clear();
  State.Source.ReportLines.clear();
  if (ScanTangraHeader(State, Lines)) return true;
  // Only a file Tangra's scan refuses may be a PyMovie file; any other is refused as before.
  if (!LooksLikePyMovie(Lines)) return false;
  ScanPyMovieHeader(State, Lines);
  return true;
}

}  // namespace nocturo
