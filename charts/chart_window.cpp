/*
 * Builds the chart window around a TChartPlot. A tool bar offers export, rectangle zoom, reset and
 * the UT axis, and window-wide keys zoom, pan and close. The status bar's readout follows the
 * mouse. An event filter on the plot picks the selection mode at each press. Export asks for a
 * path through a replaceable asker (a save dialog by default) and then calls ExportChart, showing
 * failures in a box. FitToScreen sizes and places the window once, in the constructor, and
 * OpenRunChart builds the title and export stem from the run's input before showing the window.
 */
#include "charts/chart_window.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "charts/chart_export.h"
#include "charts/chart_plot.h"
#include "charts/chart_style.h"

namespace nocturo::charts {

namespace {

// AskWithDialog reads the extension from the "*." inside whichever of these filters was chosen.
const QString kExportFilters =
    QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG drawing (*.svg)");

// + narrows the view to 80% of its span; - widens it by 1 / 0.8 = 1.25.
constexpr double kKeyZoom = 0.8;  // + zooms in by it, - out
constexpr double kKeyPan = 0.1;   // of the view

QString AskWithDialog(QWidget* Parent, const QString& Suggested) {
  QString Filter;
  QString Path = QFileDialog::getSaveFileName(Parent, QStringLiteral("Export Chart"), Suggested,
                                              kExportFilters, &Filter);
  // A name typed without an extension takes the one of the chosen filter.
  if (!Path.isEmpty() && !ChartFormatOf(Path)) {
    const qsizetype Star = Filter.indexOf(QLatin1String("*."));
    // mid(Star + 1, 4) takes the dot and three letters: "PNG image (*.png)" gives ".png"; with no
    // "*." the name gets ".png".
    Path += Star >= 0 ? Filter.mid(Star + 1, 4) : QStringLiteral(".png");
  }
  return Path;
}

}  // namespace

TChartWindow::TChartWindow(const TChartFigure& Figure, const QString& Title,
                           const QString& ExportStem, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window), ExportStem(ExportStem), AskExportPath(AskWithDialog) {
  setObjectName(QStringLiteral("fChart"));
  // The window deletes itself when closed, so the pointer OpenRunChart returns is dangling
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Nocturo Chart – %1").arg(Title));

  ChartPlot = new TChartPlot(this);
  ChartPlot->setObjectName(QStringLiteral("chartPlot"));
  ChartPlot->ShowFigure(Figure, Title);
  // Tracking sends mouseMove without a button held, which keeps the readout following the pointer.
  ChartPlot->setMouseTracking(true);
  ChartPlot->installEventFilter(this);
  setCentralWidget(ChartPlot);

  QToolBar* Tools = addToolBar(QStringLiteral("Chart"));
  Tools->setObjectName(QStringLiteral("tbChart"));
  Tools->setMovable(false);
  QAction* actExport = Tools->addAction(QStringLiteral("Export…"), this, &TChartWindow::Export);
  actExport->setObjectName(QStringLiteral("actExport"));
  actExport->setShortcut(QKeySequence::Save);
  // No slot is attached: eventFilter reads the checked state at each press.
  actZoomBox = Tools->addAction(QStringLiteral("Zoom to Rectangle"));
  actZoomBox->setObjectName(QStringLiteral("actZoomBox"));
  actZoomBox->setCheckable(true);
  actZoomBox->setToolTip(
      QStringLiteral("Drag a rectangle to zoom into it (or hold Ctrl while dragging)"));
  QAction* actReset =
      Tools->addAction(QStringLiteral("Reset View"), ChartPlot, &TChartPlot::ResetView);
  actReset->setObjectName(QStringLiteral("actResetView"));
  actReset->setShortcut(QKeySequence(Qt::Key_Home));
  actReset->setToolTip(QStringLiteral("Back to the whole chart (Home, or double click the chart)"));
  QAction* actTime = Tools->addAction(QStringLiteral("UT Axis"));
  actTime->setObjectName(QStringLiteral("actTimeOfDay"));
  actTime->setCheckable(true);
  // Queried after ShowFigure, since the shown figure decides whether times of day exist.
  actTime->setEnabled(ChartPlot->HasTimeOfDay());
  actTime->setToolTip(
      QStringLiteral("Label the horizontal axis with the time of day (UT) instead "
                     "of the frame number"));
  connect(actTime, &QAction::toggled, ChartPlot, &TChartPlot::SetTimeOfDayAxes);
  AddKeys();

  lblReadout = new QLabel(this);
  lblReadout->setObjectName(QStringLiteral("lblReadout"));
  lblReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Stretch 1 gives the readout all the free width, leaving the hint at the right.
  statusBar()->addWidget(lblReadout, 1);
  auto* lblHint = new QLabel(
      QStringLiteral("Wheel: zoom time · Ctrl+wheel or wheel on the value axis: zoom values · "
                     "Drag: pan · Ctrl+drag: zoom to rectangle · Double click or Home: reset"),
      this);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  statusBar()->addPermanentWidget(lblHint);

  connect(ChartPlot, &QCustomPlot::mouseMove, this, &TChartWindow::ShowReadout);
  connect(ChartPlot, &QCustomPlot::mouseDoubleClick, ChartPlot, &TChartPlot::ResetView);
  FitToScreen();
}

// Keys that act wherever the focus is in the window.
void TChartWindow::AddKeys() {
  // Actions added to the window itself with shortcuts fire wherever the focus is inside it, not
  // only on the plot.
  const auto Add = [this](const char* Name, QList<QKeySequence> Keys, auto Slot) {
    auto* Action = new QAction(QString::fromLatin1(Name), this);
    Action->setObjectName(QString::fromLatin1(Name));
    Action->setShortcuts(Keys);
    connect(Action, &QAction::triggered, this, Slot);
    addAction(Action);
  };
  TChartPlot* Plot = ChartPlot;
  using K = QKeySequence;
  // Equal and Shift+Plus also zoom in, so + works whether or not Shift is needed to type it.
  Add("actZoomIn", {K(Qt::Key_Plus), K(Qt::Key_Equal), K(Qt::SHIFT | Qt::Key_Plus)},
      [Plot] { Plot->ZoomRecording(kKeyZoom); });
  Add("actZoomOut", {K(Qt::Key_Minus)}, [Plot] { Plot->ZoomRecording(1 / kKeyZoom); });
  Add("actPanLater", {K(Qt::Key_Right)}, [Plot] { Plot->PanRecording(kKeyPan); });
  Add("actPanEarlier", {K(Qt::Key_Left)}, [Plot] { Plot->PanRecording(-kKeyPan); });
  Add("actPanUp", {K(Qt::Key_Up)}, [Plot] { Plot->PanValues(kKeyPan); });
  Add("actPanDown", {K(Qt::Key_Down)}, [Plot] { Plot->PanValues(-kKeyPan); });
  Add("actClose", {K(Qt::Key_Escape), K(Qt::CTRL | Qt::Key_W)}, [this] { close(); });
}

// The screen's free area, less room for the frame and title bar, holds the whole window.
void TChartWindow::FitToScreen() {
  const QScreen* Screen = screen();
  const QRect Available = Screen ? Screen->availableGeometry() : QRect();
  const QRect Place = FittedChartWindow(kChartWindowWish, Available);
  // The minimum is capped at the placed size, so it never exceeds the size set on the next line.
  setMinimumSize(std::min(480, Place.width()), std::min(320, Place.height()));
  resize(Place.size());
  move(Place.topLeft());
}

QString TChartWindow::Readout() const {
  return lblReadout->text();
}

// The rubber band is chosen at the press: with the toggle on, or with Ctrl held.
bool TChartWindow::eventFilter(QObject* Watched, QEvent* Event) {
  // The filter sees the press before the plot does, so the mode is set in time for the drag that
  // follows.
  if (Watched == ChartPlot && Event->type() == QEvent::MouseButtonPress) {
    const auto* Press = static_cast<QMouseEvent*>(Event);
    const bool Box = actZoomBox->isChecked() || (Press->modifiers() & Qt::ControlModifier);
    ChartPlot->setSelectionRectMode(Box ? QCP::srmZoom : QCP::srmNone);
  }
  // The base result lets the press go on to the plot.
  return QMainWindow::eventFilter(Watched, Event);
}

void TChartWindow::ShowReadout(QMouseEvent* Event) {
  lblReadout->setText(ChartPlot->ReadoutAt(Event->position()));
}

void TChartWindow::Export() {
  const QFileInfo Stem(ExportStem);
  // Only the file name passes through DialogSafeName: stem "/d/run_Chart" suggests
  // "/d/run_Chart.png".
  const QString Suggested =
      Stem.dir().filePath(DialogSafeName(Stem.fileName() + QStringLiteral(".png")));
  const QString Path = AskExportPath(this, Suggested);
  // An empty path means the asker cancelled.
  if (!Path.isEmpty()) ExportTo(Path);
}

QString TChartWindow::ExportTo(const QString& Path) {
  // The on-screen size is used, but never less than 640×360.
  const QString Error = ExportChart(*ChartPlot, Path, std::max(ChartPlot->width(), 640),
                                    std::max(ChartPlot->height(), 360));
  if (!Error.isEmpty()) {
    // Shown without blocking: the chart stays usable behind it.
    auto* Box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export Chart"), Error,
                                QMessageBox::Ok, this);
    Box->setObjectName(QStringLiteral("boxExportFailed"));
    Box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the error is returned while the box is still shown; the box
    // deletes itself when closed.
    Box->open();
  }
  return Error;
}

TChartWindow* OpenRunChart(QWidget* Parent, const TCheckDescriptor& Check,
                           const TChartFigure& Figure, const QString& CsvPath) {
  const QFileInfo Input(CsvPath);
  // The stem sits beside the input: "/d/run.v2.csv" gives "/d/run.v2_Chart".
  const QString Stem = Input.dir().filePath(Input.completeBaseName() + QStringLiteral("_Chart"));
  auto* Window = new TChartWindow(Figure,
                                  QString::fromUtf8(Check.Title.data(), Check.Title.size()) +
                                      QStringLiteral(" – ") + Input.fileName(),
                                  Stem, Parent);
  Window->show();
  // raise and activateWindow bring the new window in front of Parent.
  Window->raise();
  Window->activateWindow();
  return Window;
}

}  // namespace nocturo::charts
