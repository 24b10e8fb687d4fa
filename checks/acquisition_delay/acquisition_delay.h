#pragma once

#include "platform.h"
#include "state.h"

namespace nocturo {

// State the acquisition-delay check keeps from one run to the next.
struct TAqdModule {};

// Runs the acquisition-delay check on CsvFileName with NbLED; sets the results memo through the
// platform, and ResultsFileName.
TCheckOutcome ComputeAcquisitionDelay(TNocturoState& State, IPlatform& Platform,
                                      TAqdModule& Module);

}  // namespace nocturo
