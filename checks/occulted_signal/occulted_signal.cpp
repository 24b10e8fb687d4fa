#include "occulted_signal.h"

#include "nocturo_error.h"

namespace nocturo {

TCheckOutcome CheckOccultedSignal(TNocturoState&, IPlatform&, TCosModule&) {
  throw TNocturoError("Check Occulted Signal is not available yet.");
}

}  // namespace nocturo
