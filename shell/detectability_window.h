#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "checks/detectability/detectability.h"
#include "checks/detectability/detectability_figure.h"

class QLineEdit;
class QPlainTextEdit;

namespace nocturo {

// Draws the chart of a run (its outcome, under the input's name) into a widget made for Parent.
using TDetChartFactory = std::function<QWidget*(const TDetFigure&, QWidget* Parent)>;
// Writes the chart of a run to Path (as the file system knows it, QFile::encodeName), its format
// from the extension (.png, .svg, .pdf); the error text, empty when written.
using TDetChartExport = std::function<std::string(const TDetFigure&, const std::string& Path)>;

// How a run's chart is drawn and exported; without them the window shows and exports the report
// alone.
struct TDetChartHooks {
  TDetChartFactory Chart;
  TDetChartExport Export;
};

// What the window shows of one finished run.
struct TDetRunShown {
  TDetFigure Figure;  // the run's outcome and light curve; the window names it after CsvPath
  QString Report;
  QString CsvPath;      // the run's input
  QString ResultsFile;  // the results file it wrote; empty: none
};

// A window of its own (not modal) with the report of one detectability run in fixed pitch, its
// chart beside it when there is a chart hook, and the results file's path. Export… writes the
// report as text, and the chart as PNG, SVG or PDF when there is an export hook. Esc and Ctrl+W
// close it. It opens fitted to the free area of its screen.
class TDetectabilityWindow final : public QWidget {
  Q_OBJECT

 public:
  // Answers where to export, Suggested being the name first offered and Filters the file
  // dialog's filters; an empty answer cancels. The window asks with a file dialog unless told
  // otherwise.
  using TAskExportPath =
      std::function<QString(QWidget* Parent, const QString& Suggested, const QString& Filters)>;

  TDetectabilityWindow(TDetRunShown Run, const TDetChartHooks& Hooks, QWidget* Parent = nullptr);

  // Writes the report (.txt) or the chart (.png, .svg, .pdf) to Path; a failure is shown in a box
  // and returned as its text.
  QString ExportTo(const QString& Path);
  void SetExportPathAsker(TAskExportPath Asker) { AskExportPath = std::move(Asker); }

 private:
  void OpenGuide();
  void Export();
  QString WriteExport(const QString& Path) const;
  QSize Wish() const;

  TDetRunShown Run;
  TDetFigure Figure;  // moved from Run, under the input's name
  TDetChartExport ChartExport;
  TAskExportPath AskExportPath;
  QPlainTextEdit* mmoReport = nullptr;
  QWidget* ChartArea = nullptr;
};

// Where a window of at most Wish goes on a screen whose free area is Available: wholly on it, the
// frame and title bar the window manager adds once it is shown included, and centred. The
// position is the frame's corner, as QWidget::move takes it; the size is the window's own. An
// empty Available leaves Wish as it is, at the origin.
QRect FittedWindowPlace(QSize Wish, QRect Available);

}  // namespace nocturo
