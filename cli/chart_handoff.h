#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_descriptor.h"

namespace nocturo {

// The runner never loads Qt: a chart is drawn by the separate program nocturo-chart, which the
// runner finds beside its own executable (both are built into bin/ and installed into bin/).
//
// The command line, started without a shell (no path is ever interpreted):
//
//   nocturo-chart --output PATH --size WIDTHxHEIGHT
//
//   - Standard input holds one chart request, the JSON document of ChartRequestToJson
//     (checks/check_figures_json.h), up to its end of file.
//   - PATH is the file to write, its format chosen by the extension: .png, .pdf or .svg, in any
//     case. WIDTH and HEIGHT are positive whole numbers of pixels, e.g. 1600x900.
//   - It needs no display (it draws on the offscreen platform).
//   - Exit status 0 once the file is written. Otherwise a non-zero status and one line on
//     standard error, the message shown to the user as it stands, e.g.
//     Cannot write the chart "out.gif": the file name must end in .png, .pdf or .svg.
//     It may stop before reading all of its input.

// Why this build of the runner cannot draw charts, or nothing when it can. The Windows build has
// no drawing program: there the chart needs Qt, which it is built without.
std::optional<std::string> ChartDrawingUnavailable();

// Draws the chart of a run of Check, its series Figure, into Path (.png, .pdf or .svg) at
// Width × Height pixels. The runner itself never loads Qt: the drawing is done by a separate
// program. Returns an empty text when the chart was written, otherwise the message to show.
std::string WriteRunChart(const TCheckDescriptor& Check, const TCheckFigure& Figure,
                          const std::string& Path, int Width, int Height);

// Starts Program with Arguments (argv[1] on) without a shell, writes Input to its standard input
// and waits for it. Returns an empty text when it exited with status 0, otherwise what its
// standard error said (its last line), or how it ended when it said nothing. Path is the chart
// file, for the messages.
std::string RunChartProgram(const std::string& Program, const std::vector<std::string>& Arguments,
                            std::string_view Input, const std::string& Path);
// The same with the input made by MakeInput once the program is started, so that the two overlap;
// a TNocturoError from it is the message returned.
std::string RunChartProgram(const std::string& Program, const std::vector<std::string>& Arguments,
                            const std::function<std::string()>& MakeInput, const std::string& Path);

}  // namespace nocturo
