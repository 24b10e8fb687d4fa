#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "charts/chart_style.h"

namespace nocturo::charts {

struct TSeries;
class TChartGraph;
class TKeyClock;
class TKeyLink;

// How a plot area is labelled and placed. (The {} spare designated initialisers that leave a
// field out GCC 12's warning of a missing initialiser.)
struct TAreaOptions {
  QString KeyLabel{};  // the axis titles
  QString ValueLabel{};
  QString KeyName{};  // the horizontal axis in a read-out ("Frame", "Time", ...); KeyLabel if empty
  QString KeyUnit{};  // the units in a read-out, if any
  QString ValueUnit{};
  bool OwnCell = true;  // in a cell of its own, with a row above the area for its legend
  // Its keys run along the recording: the wheel and the keyboard zoom and pan them.
  bool AlongRecording = false;
  bool WheelZoomsValues = false;  // the wheel over the area zooms its values (a histogram)
};

// A plottable the read-out names, with the name it gives its values.
struct TReadoutSeries {
  QCPAbstractPlottable* Plottable = nullptr;
  QString Name;
};

// One plot area as the chart keeps it: what a read-out says of its points, the ranges a reset
// goes back to, and how it answers the mouse.
struct TChartArea {
  QCPAxisRect* Rect = nullptr;
  QString KeyName{};
  QString KeyUnit{};
  QString ValueUnit{};
  QString KeyLabel{};
  QCPRange KeyRange{}, ValueRange{};       // as first drawn
  std::vector<TReadoutSeries> Readouts{};  // in the order they were drawn
  int Notes = 0;                           // written on the area so far
  bool AlongRecording = false;
  bool WheelZoomsValues = false;
  // The time of day of the keys, when known; Exact: only the keys of its points have one (frames),
  // else every key (seconds into the recording).
  std::shared_ptr<const TKeyClock> Clock{};
  bool ClockExact = true;
  // What a click at a position does in the area; false when it did nothing.
  std::function<bool(QPointF)> Click{};
};

// A series shown or hidden from its legend entry, its points made when first shown.
struct TToggledSeries {
  QCPGraph* Graph = nullptr;
  std::function<void(QCPGraph&)> Fill{};
};

// The drawing surface of one chart: the title above a body of plot areas, their legends and notes,
// and the table of areas that the read-out, the reset and the mouse work from.
class TChartCanvas {
 public:
  explicit TChartCanvas(QCustomPlot& Plot);
  ~TChartCanvas();

  QCustomPlot& Plot() const { return Owner; }
  // Empties the plot and lays out Title above an empty body.
  void Clear(const QString& Title);
  // The grid below the title that holds the plot areas.
  QCPLayoutGrid* Body() const;

  QCPAxisRect* AddArea(QCPLayoutGrid* Parent, int Row, int Column, const TAreaOptions& Options);
  // A graph of Series in Rect, under Name in its legend and ReadoutName in a read-out.
  TChartGraph* AddGraph(QCPAxisRect* Rect, const QString& Name, const QString& ReadoutName,
                        const TSeries& Series);
  // A graph hidden until its legend entry is clicked; Fill gives it its points then.
  TChartGraph* AddToggledGraph(QCPAxisRect* Rect, const QString& Name, const QString& ReadoutName,
                               std::function<void(QCPGraph&)> Fill);
  // Plottable, drawn in Rect, read out under Name.
  void AddReadout(QCPAxisRect* Rect, QCPAbstractPlottable* Plottable, const QString& Name);
  // The legend above Rect, of the named plottables drawn in it so far.
  QCPLegend* AddLegend(QCPAxisRect* Rect);
  // A note on Rect about what it could not draw; it is also kept in Notes().
  void AddNote(QCPAxisRect* Rect, const QString& Text);
  // The ranges Rect shows now and goes back to on a reset.
  void SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values);
  // The time of day of Rect's keys (see TChartArea::Clock); none when Clock has no point.
  void SetClock(QCPAxisRect* Rect, std::shared_ptr<const TKeyClock> Clock, bool Exact = true);
  void SetClick(QCPAxisRect* Rect, std::function<bool(QPointF)> Click);
  // A link between the key axes of areas that pan and zoom together.
  TKeyLink& AddLink();

  // Shows or hides a series added by AddToggledGraph; false for any other plottable.
  bool Toggle(QCPAbstractPlottable* Plottable);
  // Fonts, margins and the least sizes of the areas for a picture of Style's size.
  void ApplyStyle(const TChartStyle& Style);

  const TChartArea* AreaOf(const QCPAxisRect* Rect) const;
  const std::vector<TChartArea>& Areas() const { return ChartAreas; }
  const std::vector<std::unique_ptr<TKeyLink>>& Links() const { return KeyLinks; }
  const std::vector<QCPLegend*>& Legends() const { return ChartLegends; }
  const QStringList& Notes() const { return ChartNotes; }
  const TChartStyle& Style() const { return ChartStyle; }

 private:
  TChartArea* FindArea(const QCPAxisRect* Rect);
  QFont FontOf(int Pixels, bool Bold = false) const;

  QCustomPlot& Owner;
  std::vector<TChartArea> ChartAreas;
  std::vector<std::unique_ptr<TKeyLink>> KeyLinks;
  std::vector<TToggledSeries> Toggled;
  std::vector<QCPLegend*> ChartLegends;
  std::vector<QCPItemText*> NoteItems;
  QCPTextElement* TitleElement = nullptr;
  QStringList ChartNotes;
  TChartStyle ChartStyle;
};

}  // namespace nocturo::charts
