#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "charts/chart_canvas.h"

namespace nocturo::charts {

// What lies under Position (in the plot's pixels) in Area: the nearest point of its read-out series
// within reach, as "Frame 600   signal − background 2412.3 ADU", or the bar under it; an empty text
// when the pointer is outside the area or near nothing.
QString AreaReadout(const TChartArea& Area, const QPointF& Position);

// The point of Area's read-out series nearest Position within reach, as AreaReadout finds it.
struct TNearPoint {
  QCPAbstractPlottable* Plottable = nullptr;
  double Key = 0, Value = 0;
};
std::optional<TNearPoint> NearestPoint(const TChartArea& Area, const QPointF& Position);

}  // namespace nocturo::charts
