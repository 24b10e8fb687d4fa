#include "timestamps.h"

#include "nocturo_error.h"

namespace nocturo {

TCheckOutcome CheckTimestamps(TNocturoState&, IPlatform&) {
  throw TNocturoError("Check Timestamps is not available yet.");
}

}  // namespace nocturo
