/*
 * Gives each chart data row a frame number: the row's own readable number, otherwise the previous
 * frame plus one.
 */
#include "common/figure_frames.h"

#include "common/parsers.h"

namespace nocturo {

double NextFigureFrame(double& Frame, std::string_view FrameText,
                       std::string_view ThousandSeparator) {
  return NextFigureFrame(Frame, DecimalParse(FrameText, ThousandSeparator));
}

double NextFigureFrame(double& Frame, std::optional<double> Number) {
  // Example: starting from -1, an unreadable first row gets 0, "5" gets 5, and a following
  // unreadable row gets 6.
  Frame = Number ? *Number : Frame + 1;
  return Frame;
}

}  // namespace nocturo
