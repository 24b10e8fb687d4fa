#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>

#include "charts/chart_canvas.h"
#include "charts/chart_figure.h"

namespace nocturo::charts {

// The chart of one check run: the plot areas of its figure, their level lines, legends and
// notes. The window shows it and nocturo-chart exports it, so both draw the same picture.
class TChartPlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit TChartPlot(QWidget* Parent = nullptr);

  // Replaces whatever the plot showed with the chart of Figure under Title.
  void ShowFigure(const TChartFigure& Figure, const QString& Title);
  // Every area back to the ranges it had when the figure was drawn.
  void ResetView();
  // What lies under Position: the nearest point of the area there, or an empty text.
  QString ReadoutAt(const QPointF& Position) const;
  // The notes written on the chart about what it could not draw.
  const QStringList& Notes() const { return Canvas.Notes(); }
  QString Title() const { return ChartTitle; }

 private:
  TChartCanvas Canvas{*this};
  QString ChartTitle;
};

}  // namespace nocturo::charts
