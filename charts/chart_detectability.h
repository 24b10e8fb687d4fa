#pragma once

#include <QString>
#include <vector>

#include "charts/chart_canvas.h"
#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_figure.h"

class QCustomPlot;

namespace nocturo::charts {

// The points the detectability chart draws, from a run's outcome: one per duration of its table.
struct TDetChartPoints {
  std::vector<double> Seconds;
  std::vector<double> Probability, ProbabilityLow, ProbabilityHigh;
  std::vector<double> Threshold;  // τ, ADU
  std::vector<double> Depth;      // δ, scaled below one frame, ADU
};
TDetChartPoints DetChartPoints(const TDetOutcome& Outcome);

// Draws the run into an emptied Plot, under Title: across the top, the light curve with the trend
// of its baseline and its most significant dip shaded (when the figure holds the light curve);
// below, P(d) against the duration with its 95 % band, the prediction, the noise estimate's
// interval at it and the 90 % line; τ(d) and δ, their crossing marked as the minimum detectable
// duration; the histogram of the noise-only statistic for the prediction with τ and δ; and the
// example observation with its event (of the minimum detectable duration, or the prediction when
// none is) and the detected window shaded. Each panel's legend stands above it, off its points.
void DrawDetectability(QCustomPlot& Plot, const TDetFigure& Figure, const QString& Title);
// The same panels into the body of Canvas, cleared under its title.
void DrawDetectabilityPanels(TChartCanvas& Canvas, const TDetFigure& Figure);

}  // namespace nocturo::charts
