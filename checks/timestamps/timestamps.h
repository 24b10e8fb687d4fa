#pragma once

#include "platform.h"
#include "state.h"

namespace nocturo {

// Runs the timestamp check on CsvFileName with ExposureMs; sets CtsReport and ResultsFileName.
TCheckOutcome CheckTimestamps(TNocturoState& State, IPlatform& Platform);

}  // namespace nocturo
