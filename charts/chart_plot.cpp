#include "charts/chart_plot.h"

#include <type_traits>

#include "charts/chart_checks.h"
#include "charts/chart_readout.h"

namespace nocturo::charts {

TChartPlot::TChartPlot(QWidget* Parent) : QCustomPlot(Parent) {
  setBackground(Qt::white);
  setPlottingHint(QCP::phCacheLabels, true);
  setNoAntialiasingOnDrag(true);
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Each area has a legend of its own, filled when the area is drawn.
  setAutoAddPlottableToLegend(false);
  QFont Font(QStringLiteral("Liberation Sans"));
  Font.setStyleHint(QFont::SansSerif);
  Font.setPointSizeF(9);
  setFont(Font);
}

void TChartPlot::ShowFigure(const TChartFigure& Figure, const QString& Title) {
  Canvas.Clear(Title);
  ChartTitle = Title;
  // The exports name their document after it.
  setProperty("ChartTitle", Title);
  std::visit(
      [this](const auto& Kind) {
        using TKind = std::decay_t<decltype(Kind)>;
        if constexpr (std::is_same_v<TKind, TCosFigure>) DrawOccultedSignal(Canvas, Kind);
        if constexpr (std::is_same_v<TKind, TCtsFigure>) DrawTimestamps(Canvas, Kind);
        if constexpr (std::is_same_v<TKind, TAqdFigure>) DrawAcquisitionDelay(Canvas, Kind);
      },
      Figure);
  replot();
}

void TChartPlot::ResetView() {
  for (const TChartArea& Area : Canvas.Areas()) {
    Area.Rect->axis(QCPAxis::atBottom)->setRange(Area.KeyRange);
    Area.Rect->axis(QCPAxis::atLeft)->setRange(Area.ValueRange);
  }
  replot();
}

QString TChartPlot::ReadoutAt(const QPointF& Position) const {
  const TChartArea* Area = Canvas.AreaOf(axisRectAt(Position));
  return Area ? AreaReadout(*Area, Position) : QString();
}

}  // namespace nocturo::charts
