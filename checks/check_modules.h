#pragma once

#include "checks/acquisition_delay/acquisition_delay.h"
#include "checks/detectability/detectability_check.h"
#include "checks/occulted_signal/occulted_signal.h"
#include "checks/timestamps/timestamps.h"

namespace nocturo {

// The state the checks and the detectability run keep between runs, owned by the window or the
// runner.
struct TCheckModules {
  TCosModule Cos;
  TCtsModule Cts;
  TAqdModule Aqd;
  TDetModule Det;
};

}  // namespace nocturo
