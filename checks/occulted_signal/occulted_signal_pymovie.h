#pragma once

#include "checks/occulted_signal/occulted_signal.h"
#include "common/state.h"
#include "common/statistics.h"

namespace nocturo {

// CollectSignalDifferences on a PyMovie file: the signal minus background of the target's
// aperture (State.Source's object 1) on every data row that has one, in file order. A row whose
// value is missing or no number is logged as an anomaly with its own frame text, as a Tangra row
// with a refused value is; the other apertures are the chart's other objects. Throws TNocturoError
// when the file cannot be read or is refused.
TArrayOfDouble CollectPyMovieDifferences(const TNocturoState& State, TCosModule& Module,
                                         TCosKeptRows* KeptRows);

}  // namespace nocturo
