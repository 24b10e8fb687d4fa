#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>

#include "charts/chart_canvas.h"
#include "charts/chart_figure.h"
#include "charts/chart_style.h"

namespace nocturo::charts {

// The chart of one check run: the plot areas of its figure, their level lines, legends and
// notes. The window shows it and nocturo-chart exports it, so both draw the same picture.
//
// The mouse: the wheel zooms the keys along the recording about the pointer; with Ctrl held, over
// the value axis or over a histogram it zooms the values. Dragging moves the view; a click on a
// legend entry shows or hides a series that can be hidden, a click in an area does what the area
// was given (the acquisition-delay chart centres its LEDs on a pulse).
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
  const TChartCanvas& ChartCanvas() const { return Canvas; }

  // Lays the chart out for a picture of Size, the widget's own or an export's: text and marks
  // sized to it, ticks spaced to their labels, legends wrapped to their areas.
  void FitTo(QSize Size);
  const TChartStyle& Style() const { return Canvas.Style(); }

  // Whether the keys of some area have a time of day; whether their axes show it.
  bool HasTimeOfDay() const;
  bool TimeOfDayAxes() const { return TimeAxes; }
  void SetTimeOfDayAxes(bool On);

  // The keyboard's zoom and pan, of the areas along the recording about their middle: Factor
  // below 1 zooms in; a Fraction of the view, positive towards later keys or higher values.
  void ZoomRecording(double Factor);
  void PanRecording(double Fraction);
  void PanValues(double Fraction);

  // What a click at Position does; false when it did nothing.
  bool ClickAt(const QPointF& Position);
  // Shows or hides Series as a click on its legend entry does; false for a series that is always
  // shown.
  bool ToggleSeries(QCPAbstractPlottable* Series);

 protected:
  void wheelEvent(QWheelEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  const TChartArea* AreaNear(const QPointF& Position) const;
  // The key axes of the areas along the recording, one of each linked set.
  std::vector<QCPAxis*> RecordingAxes() const;
  void SpaceTicks();
  void WrapLegends();

  TChartCanvas Canvas{*this};
  QString ChartTitle;
  bool TimeAxes = false;
  QPointF PressedAt;
};

}  // namespace nocturo::charts
