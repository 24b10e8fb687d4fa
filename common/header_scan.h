#pragma once

#include "state.h"
#include "text_lines.h"

namespace nocturo {

// Recognises a Tangra "TextValue - [HH:mm:ss.fff] Excel Friendly" export and records where its
// parts lie: TangraLine, ObjectLine, FrameNoLine and NbSignals, each only when found. Reads
// CsvFileName; a file that cannot be read throws TNocturoError.
bool CheckTangraHeader(TNocturoState& State);
bool CheckTangraHeader(TNocturoState& State, const TTextLines& Lines);

}  // namespace nocturo
