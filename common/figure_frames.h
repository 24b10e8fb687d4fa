#pragma once

#include <optional>
#include <string_view>

namespace nocturo {

// The frame number a chart gives a data row. Frame holds the previous row's (-1 before the first
// row) and becomes this row's: FrameText read as a number, or, when it cannot be read, the
// previous row's plus one, so that the points stay in row order. Returns the new Frame.
double NextFigureFrame(double& Frame, std::string_view FrameText,
                       std::string_view ThousandSeparator);
// The same for a frame text read already: Number, nothing when it could not be read.
double NextFigureFrame(double& Frame, std::optional<double> Number);

}  // namespace nocturo
