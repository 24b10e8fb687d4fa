#include "acquisition_delay.h"

#include "nocturo_error.h"

namespace nocturo {

TCheckOutcome ComputeAcquisitionDelay(TNocturoState&, IPlatform&, TAqdModule&) {
  throw TNocturoError("Acquisition Delay is not available yet.");
}

}  // namespace nocturo
