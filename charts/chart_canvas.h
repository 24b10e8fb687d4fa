#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace nocturo::charts {

struct TSeries;

// How a plot area is labelled and placed. (The {} spare designated initialisers that leave a
// field out GCC 12's warning of a missing initialiser.)
struct TAreaOptions {
  QString KeyLabel{};  // the axis titles
  QString ValueLabel{};
  QString KeyName{};  // the horizontal axis in a read-out ("Frame", "Time", ...); KeyLabel if empty
  QString KeyUnit{};  // the units in a read-out, if any
  QString ValueUnit{};
  bool OwnCell = true;  // in a cell of its own, with a row above the area for its legend
};

// A plottable the read-out names, with the name it gives its values.
struct TReadoutSeries {
  QCPAbstractPlottable* Plottable = nullptr;
  QString Name;
};

// One plot area as the chart keeps it: what a read-out says of its points, and the ranges a reset
// goes back to.
struct TChartArea {
  QCPAxisRect* Rect = nullptr;
  QString KeyName{};
  QString KeyUnit{};
  QString ValueUnit{};
  QCPRange KeyRange{}, ValueRange{};       // as first drawn
  std::vector<TReadoutSeries> Readouts{};  // in the order they were drawn
  int Notes = 0;                           // written on the area so far
};

// The drawing surface of one chart: the title above a body of plot areas, their legends and notes,
// and the table of areas that the read-out and the reset work from.
class TChartCanvas {
 public:
  explicit TChartCanvas(QCustomPlot& Plot) : Owner(Plot) {}

  QCustomPlot& Plot() const { return Owner; }
  // Empties the plot and lays out Title above an empty body.
  void Clear(const QString& Title);
  // The grid below the title that holds the plot areas.
  QCPLayoutGrid* Body() const;

  QCPAxisRect* AddArea(QCPLayoutGrid* Parent, int Row, int Column, const TAreaOptions& Options);
  // A graph of Series in Rect, under Name in its legend and ReadoutName in a read-out.
  QCPGraph* AddGraph(QCPAxisRect* Rect, const QString& Name, const QString& ReadoutName,
                     const TSeries& Series);
  // Plottable, drawn in Rect, read out under Name.
  void AddReadout(QCPAxisRect* Rect, QCPAbstractPlottable* Plottable, const QString& Name);
  // The legend above Rect, of the named plottables drawn in it so far.
  QCPLegend* AddLegend(QCPAxisRect* Rect);
  // A note on Rect about what it could not draw; it is also kept in Notes().
  void AddNote(QCPAxisRect* Rect, const QString& Text);
  // The ranges Rect shows now and goes back to on a reset.
  void SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values);

  const TChartArea* AreaOf(const QCPAxisRect* Rect) const;
  const std::vector<TChartArea>& Areas() const { return ChartAreas; }
  const QStringList& Notes() const { return ChartNotes; }

 private:
  TChartArea* FindArea(const QCPAxisRect* Rect);

  QCustomPlot& Owner;
  std::vector<TChartArea> ChartAreas;
  QStringList ChartNotes;
};

}  // namespace nocturo::charts
