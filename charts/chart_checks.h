#pragma once

#include <cstddef>

#include "charts/chart_canvas.h"
#include "charts/chart_figure.h"

namespace nocturo::charts {

// The chart of each check, drawn into a cleared canvas.

// The signal over the frames with its histogram; the mean, thresholds and occulted level.
void DrawOccultedSignal(TChartCanvas& Canvas, const TCosFigure& Figure);
// The frame intervals by label with their histogram; the exposure and the jitter and drop limits.
void DrawTimestamps(TChartCanvas& Canvas, const TCtsFigure& Figure);
// The frames the recording lost: the check's count from the frame numbers, or in a request
// without it, from the "Dropped" intervals: each divided by the exposure, rounded, less the one
// frame it ends with (a bad stamp, an interval of 0 ms or below, lost none).
std::size_t FramesLost(const TCtsFigure& Figure);
// Each LED's signal with its pulses, the delays over time and, with three LEDs, the regression of
// the mean delay on the image line.
void DrawAcquisitionDelay(TChartCanvas& Canvas, const TAqdFigure& Figure);

}  // namespace nocturo::charts
