#pragma once

#include <qcustomplot.h>

#include <QBrush>
#include <QPen>
#include <QString>
#include <vector>

namespace nocturo::charts {

// Horizontal level lines across one plot area, each optionally labelled with its name and value
// at the right edge; labels that would overlap are pushed apart. Bands shade a range of values.
// Drawn from the area's current ranges on every redraw, so they span any zoom and any export size.
class TLevelLines final : public QCPAbstractItem {
 public:
  TLevelLines(QCustomPlot* Plot, QCPAxisRect* Rect, bool Labelled);

  void AddLevel(double Value, const QString& Label, const QPen& Pen);
  void AddBand(double Low, double High, const QBrush& Brush);

  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

 protected:
  void draw(QCPPainter* Painter) override;

 private:
  struct TLevel {
    double Value;
    QString Label;
    QPen Pen;
  };
  struct TBand {
    double Low, High;
    QBrush Brush;
  };
  void DrawLabels(QCPPainter* Painter, std::vector<std::pair<double, const TLevel*>> Shown);

  QCPAxisRect* Rect;
  bool Labelled;
  std::vector<TLevel> Levels;
  std::vector<TBand> Bands;
};

// Short ticks along the bottom edge of a plot area at given keys (frames set aside, unreadable
// times): a single frame stays visible among a million, where a gap in a line would not.
class TKeyMarks final : public QCPAbstractItem {
 public:
  // Keys must be sorted.
  TKeyMarks(QCustomPlot* Plot, QCPAxisRect* Rect, std::vector<double> Keys, const QPen& Pen);

  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

 protected:
  void draw(QCPPainter* Painter) override;

 private:
  QCPAxisRect* Rect;
  std::vector<double> Keys;
  QPen Pen;
};

}  // namespace nocturo::charts
