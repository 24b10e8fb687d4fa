#pragma once

#include "common/state.h"
#include "common/text_lines.h"

namespace nocturo {

// How much of a file the header scan reads. A Tangra header is a handful of short lines, so any
// file is recognised or refused from its start, however large it is.
inline constexpr std::size_t kHeaderScanBytes = 64 * 1024;

// Recognises a Tangra "TextValue - [HH:mm:ss.fff] Excel Friendly" export and records where its
// parts lie: TangraLine, ObjectLine, FrameNoLine and NbSignals, each only when found.
//
// A file that is no Tangra export but a PyMovie light-curve file (LooksLikePyMovie) is recognised
// as one: Source then holds the format and the apertures, TangraLine the first line, FrameNoLine
// the column line and NbSignals the number of apertures (ObjectLine is 0). A PyMovie header the
// reader refuses (a repeated column name, an aperture name holding a comma, no signal column, a
// row-sum file, no data row) throws TNocturoError saying why. Source keeps its RequestedNames.
//
// The first form reads the first kHeaderScanBytes of CsvFileName (TTextLines::ReadPrefix); a file
// that cannot be read throws TNocturoError. Its result and the lines it records are those of the
// whole file whenever the column header (and the "Object" line, where the file has one) lies
// within these bytes; a file whose column header lies beyond them is refused.
// A PyMovie header longer than kHeaderScanBytes is read on up to its column line, within
// kPyMovieHeaderBytes (PyMovieHeaderGoesOn tells when the start read so far ends before it).
bool CheckTangraHeader(TNocturoState& State);
bool CheckTangraHeader(TNocturoState& State, const TTextLines& Lines);

// The start of a PyMovie file read so far (Lines, with more following) ends before its column
// line.
bool PyMovieHeaderGoesOn(const TTextLines& Lines);

}  // namespace nocturo
