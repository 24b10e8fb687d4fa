#include "chart_handoff.h"

namespace nocturo {

std::string WriteRunChart(const TCheckModules&, std::string_view, const std::string& Path, int,
                          int) {
  return "Cannot write the chart \"" + Path + "\": charts are not available in this build.";
}

}  // namespace nocturo
