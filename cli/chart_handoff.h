#pragma once

#include <string>
#include <string_view>

#include "check_modules.h"

namespace nocturo {

// Draws the chart of the latest run of Check ("occulted-signal", "timestamps",
// "acquisition-delay") kept in Modules into Path (.png, .pdf or .svg) at Width × Height pixels.
// The runner itself never loads Qt: the drawing is done by a separate program. Returns an empty
// text when the chart was written, otherwise the message to show.
std::string WriteRunChart(const TCheckModules& Modules, std::string_view Check,
                          const std::string& Path, int Width, int Height);

}  // namespace nocturo
