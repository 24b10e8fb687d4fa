#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>

#include "charts/chart_figure.h"
#include "checks/check_descriptor.h"

class QAction;
class QLabel;

namespace nocturo::charts {

class TChartPlot;

// A window of its own (not modal) showing the chart of one run, sized to the screen it opens on.
// Wheel: zoom along the recording (with Ctrl, or over the value axis: the values); drag: pan;
// drag with Ctrl held, or with "Zoom to Rectangle" on: zoom to the rectangle; double click or
// Home: back to the whole chart. Keys: + and - zoom, the arrows pan, Esc and Ctrl+W close.
// "UT Axis" labels the frames with their time of day. The status bar reads out the point under
// the mouse.
class TChartWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Answers where to export the chart, Suggested being the name first offered; an empty answer
  // cancels. The window asks with a file dialog unless told otherwise.
  using TAskExportPath = std::function<QString(QWidget* Parent, const QString& Suggested)>;

  // ExportStem: the path, without extension, first offered for an export (made a name the file
  // dialog takes whole).
  TChartWindow(const TChartFigure& Figure, const QString& Title, const QString& ExportStem,
               QWidget* Parent = nullptr);

  TChartPlot& Plot() { return *ChartPlot; }
  QString Readout() const;
  // Writes the chart at the size it has on screen; a failure is shown in a message box and
  // returned as its text.
  QString ExportTo(const QString& Path);
  void SetExportPathAsker(TAskExportPath Asker) { AskExportPath = std::move(Asker); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Export();
  void ShowReadout(QMouseEvent* Event);
  void AddKeys();
  void FitToScreen();

  TChartPlot* ChartPlot = nullptr;
  QLabel* lblReadout = nullptr;
  QAction* actZoomBox = nullptr;
  QString ExportStem;
  TAskExportPath AskExportPath;
};

// Opens a chart window over Parent for a run of Check with the series Figure; CsvPath is the
// run's input. The window holds its own copy of the figure, so later runs leave it as it is.
TChartWindow* OpenRunChart(QWidget* Parent, const TCheckDescriptor& Check,
                           const TChartFigure& Figure, const QString& CsvPath);

}  // namespace nocturo::charts
