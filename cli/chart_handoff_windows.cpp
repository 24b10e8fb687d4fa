/*
 * Gives the Windows build the chart interface with nothing behind it: every way to draw a chart
 * returns one refusal naming the path, and ChartDrawingUnavailable returns the same reason without
 * a path.
 */
#include "cli/chart_handoff.h"

namespace nocturo {

namespace {

constexpr const char* kNoChartText =
    "--chart is not available in the Windows runner: the chart is drawn with Qt, which this build "
    "does not have. The reports and results files are written as usual without it.";

// Worded like the failures of the drawing build, so this refusal reads like any other chart that
// could not be written.
std::string NoChart(const std::string& Path) {
  return "Cannot write the chart \"" + Path + "\": " + kNoChartText;
}

}  // namespace

std::optional<std::string> ChartDrawingUnavailable() {
  return std::string(kNoChartText);
}

std::string RunChartProgram(const std::string&, const std::vector<std::string>&, std::string_view,
                            const std::string& Path) {
  return NoChart(Path);
}

std::string RunChartProgram(const std::string&, const std::vector<std::string>&,
                            const std::function<std::string()>&, const std::string& Path) {
  return NoChart(Path);
}

std::string WriteRunChart(const TCheckDescriptor&, const TCheckFigure&, const std::string& Path,
                          int, int) {
  return NoChart(Path);
}

}  // namespace nocturo
