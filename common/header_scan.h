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
// The first form reads the first kHeaderScanBytes of CsvFileName (TTextLines::ReadPrefix); a file
// that cannot be read throws TNocturoError. Its result and the lines it records are those of the
// whole file whenever the column header (and the "Object" line, where the file has one) lies
// within these bytes; a file whose column header lies beyond them is refused.
bool CheckTangraHeader(TNocturoState& State);
bool CheckTangraHeader(TNocturoState& State, const TTextLines& Lines);

}  // namespace nocturo
