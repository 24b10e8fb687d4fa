#pragma once

#include <QSizeF>
#include <QString>

class QPainter;

namespace nocturo::help {

// The charts of the guides: the program's own chart of a guide's example recording, run through
// its check as the user would. Names: "chart-occulted-signal", "chart-timestamps",
// "chart-acquisition-delay", "chart-detectability".
QSizeF RunChartSize(const QString& Name);
// Draws the chart onto Painter, in a canvas of RunChartSize(Name) points.
void DrawRunChart(QPainter& Painter, const QString& Name);

}  // namespace nocturo::help
