#pragma once

#include "platform.h"
#include "state.h"

namespace nocturo {

// State the occulted-signal check keeps from one run to the next.
struct TCosModule {};

// Runs the occulted-signal check on CsvFileName with MagDrop; sets CosReport.
TCheckOutcome CheckOccultedSignal(TNocturoState& State, IPlatform& Platform, TCosModule& Module);

}  // namespace nocturo
