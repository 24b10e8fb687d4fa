#pragma once

#include <string>
#include <vector>

#include "tests/support/tangra_export.h"

namespace nocturo::test {

// A Tangra "TextValue - [HH:mm:ss.fff] Excel Friendly" export measuring Objects objects (1 to 4),
// object k standing at image line 100 k, followed by the given data rows.
std::string TangraExport(int Objects, const std::vector<std::string>& Rows);

// Frames rows of a steady star measured as object 1, 40 ms apart.
std::string SteadyStarExport(int Frames);

// A recording of one LED per delay, 40 ms frames from 20:00:00.020: LED k is lit for the first
// 100 ms of every whole second, seen DelaysMs[k] late.
std::string LedRecording(int Frames, const std::vector<int>& DelaysMs);

}  // namespace nocturo::test
