#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "chart_figure.h"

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
  const QStringList& Notes() const { return ChartNotes; }
  QString Title() const { return ChartTitle; }

 private:
  struct TArea {
    QCPAxisRect* Rect = nullptr;
    QString KeyName;  // the horizontal axis in a read-out: "Frame", "Time", ...
    QString KeyUnit;
    QString ValueUnit;
    QCPRange KeyRange, ValueRange;  // as first drawn
  };

  void Clear(const QString& Title);
  QCPLayoutGrid* Body() const;
  QCPAxisRect* AddArea(QCPLayoutGrid* Parent, int Row, int Column, const QString& KeyLabel,
                       const QString& ValueLabel, const QString& KeyName, const QString& KeyUnit,
                       const QString& ValueUnit, bool OwnCell = true);
  QCPLegend* AddLegend(QCPAxisRect* Rect);
  void AddNote(QCPAxisRect* Rect, const QString& Text);
  void SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values);
  void DrawOccultedSignal(const TCosFigure& Figure);
  void DrawTimestamps(const TCtsFigure& Figure);
  void DrawAcquisitionDelay(const TAqdFigure& Figure);
  void DrawLedSignal(const TAqdLedFigure& Led, int Row);
  void DrawDelays(const TAqdFigure& Figure, QCPLayoutGrid& Row);
  void DrawRegression(const TAqdFigure& Figure, QCPLayoutGrid& Row);
  const TArea* AreaOf(const QCPAxisRect* Rect) const;

  std::vector<TArea> Areas;
  QStringList ChartNotes;
  QString ChartTitle;
};

}  // namespace nocturo::charts
