/*
 * Shows one detectability run's results in a window of its own: the path of the results file, the
 * report in a fixed-pitch box, and the chart beside it in a splitter when the chart hook yields a
 * widget. The window sizes itself from the report's widest line and its line count, fitted to the
 * screen the way chart windows are placed. Export asks for a path through AskExportPath;
 * WriteExport then chooses by suffix, writing text atomically and handing chart formats to the
 * export hook. ExportTo shows any error text in a box. Help opens the check's guide.
 */
#include "shell/detectability_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "charts/chart_style.h"
#include "checks/check_descriptor.h"
#include "common/file_replace.h"
#include "shell/dialogs.h"
#include "shell/help_documents.h"

namespace nocturo {

namespace {

// The text filter stands first when the filters are joined with ";;", so it is the dialog's
// initial choice.
const QString kTextFilter = QStringLiteral("Report text (*.txt)");
const QString kChartFilters =
    QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");

// The chart's share of the window's wish, beside the report.
constexpr int kChartWishWidth = 760;
// Caps the wished height, with or without a chart.
constexpr int kLargestWishHeight = 1000;

// The default way to ask for the path; it is kept in AskExportPath, so another asker can stand in.
QString AskWithDialog(QWidget* Parent, const QString& Suggested, const QString& Filters) {
  QString Filter;
  QString Path =
      QFileDialog::getSaveFileName(Parent, QStringLiteral("Export"), Suggested, Filters, &Filter);
  // A name typed without an extension takes the one of the chosen filter.
  if (!Path.isEmpty() && QFileInfo(Path).suffix().isEmpty()) {
    // For example, with the filter "PNG image (*.png)" the text after the star's position is
    // ".png"; four characters hold the dot and a three-letter extension. A filter without "*."
    // gives ".txt".
    const qsizetype Star = Filter.indexOf(QLatin1String("*."));
    Path += Star >= 0 ? Filter.mid(Star + 1, 4) : QStringLiteral(".txt");
  }
  return Path;
}

}  // namespace

QRect FittedWindowPlace(QSize Wish, QRect Available) {
  // Placed as the chart windows are.
  return charts::FittedChartWindow(Wish, Available);
}

TDetectabilityWindow::TDetectabilityWindow(TDetRunShown Shown, const TDetChartHooks& Hooks,
                                           QWidget* Parent)
    : QWidget(Parent, Qt::Window),
      Run(std::move(Shown)),
      Figure(std::move(Run.Figure)),
      ChartExport(Hooks.Export),
      AskExportPath(AskWithDialog) {
  // The chart is given the CSV file's name, not its full path.
  Figure.FileName = QFileInfo(Run.CsvPath).fileName().toStdString();
  setObjectName(QStringLiteral("fDetectability"));
  // Closing frees the window, so a QPointer held to it becomes null.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(
      QStringLiteral("Nocturo Detectability – %1").arg(QFileInfo(Run.CsvPath).fileName()));

  auto* Layout = new QVBoxLayout(this);
  auto* FileRow = new QHBoxLayout;
  FileRow->addWidget(new QLabel(QStringLiteral("Results file:"), this));
  // A line box rather than a label: a long path scrolls instead of widening the window.
  auto* ediResultsFile = new QLineEdit(this);
  ediResultsFile->setObjectName(QStringLiteral("ediResultsFile"));
  ediResultsFile->setReadOnly(true);
  // An empty results path shows a note in its place.
  ediResultsFile->setText(Run.ResultsFile.isEmpty()
                              ? QStringLiteral("not written (see the end of the report)")
                              : QDir::toNativeSeparators(Run.ResultsFile));
  FileRow->addWidget(ediResultsFile, 1);
  Layout->addLayout(FileRow);

  mmoReport = new QPlainTextEdit(Run.Report, this);
  mmoReport->setObjectName(QStringLiteral("mmoReport"));
  mmoReport->setReadOnly(true);
  mmoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Fixed.setStyleHint(QFont::Monospace);
  Fixed.setFixedPitch(true);
  mmoReport->setFont(Fixed);
  // An empty hook, or a hook returning null, gives the report-only layout.
  if (Hooks.Chart) ChartArea = Hooks.Chart(Figure, this);
  if (ChartArea) {
    ChartArea->setObjectName(QStringLiteral("wgtChart"));
    auto* Split = new QSplitter(Qt::Horizontal, this);
    Split->setObjectName(QStringLiteral("splReportChart"));
    Split->setChildrenCollapsible(false);
    Split->addWidget(mmoReport);
    Split->addWidget(ChartArea);
    // Stretch on the chart, so width gained on resizing goes to the chart rather than the report.
    Split->setStretchFactor(1, 1);
    Layout->addWidget(Split, 1);
  } else {
    Layout->addWidget(mmoReport, 1);
  }

  auto* Buttons = new QHBoxLayout;
  auto* btnExport = new QPushButton(QStringLiteral("Export…"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setToolTip(ChartExport ? QStringLiteral("Save the chart (PNG, SVG, PDF) or the report")
                                    : QStringLiteral("Save the report as text"));
  connect(btnExport, &QPushButton::clicked, this, &TDetectabilityWindow::Export);
  auto* btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setToolTip(QStringLiteral("Open the Detectability guide (F1)"));
  connect(btnHelp, &QPushButton::clicked, this, &TDetectabilityWindow::OpenGuide);
  auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  Buttons->addWidget(btnExport);
  Buttons->addWidget(btnHelp);
  Buttons->addStretch(1);
  Buttons->addWidget(btnClose);
  Layout->addLayout(Buttons);

  auto* actClose = new QAction(QStringLiteral("Close"), this);
  actClose->setObjectName(QStringLiteral("actClose"));
  actClose->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
  connect(actClose, &QAction::triggered, this, &QWidget::close);
  addAction(actClose);
  auto* actHelp = new QAction(QStringLiteral("Help"), this);
  actHelp->setShortcut(QKeySequence::HelpContents);
  connect(actHelp, &QAction::triggered, this, &TDetectabilityWindow::OpenGuide);
  addAction(actHelp);
  mmoReport->setFocus();

  // With no screen an empty rectangle is passed, and the fitting decides.
  const QRect Available = screen() ? screen()->availableGeometry() : QRect();
  const QRect Place = FittedWindowPlace(Wish(), Available);
  // The minimum size never exceeds the fitted place, so a small screen is not overrun.
  setMinimumSize(std::min(320, Place.width()), std::min(240, Place.height()));
  resize(Place.size());
  move(Place.topLeft());
  // The report keeps its whole width when the screen allows, the chart takes the rest.
  if (auto* Split = findChild<QSplitter*>(QStringLiteral("splReportChart"))) {
    // Example: report wish 640 plus chart 760, fitted width 1200: min(640, 540) gives the report
    // 540 and the chart 660. At 1600 the report keeps 640 and the chart gets 960.
    const int ReportWidth = std::min(Wish().width() - kChartWishWidth, Place.width() * 9 / 20);
    Split->setSizes({ReportWidth, std::max(1, Place.width() - ReportWidth)});
  }
}

// The guide of this window's run; a missing guide says nothing, as the main window's Help.
void TDetectabilityWindow::OpenGuide() {
  // FindHelpDocument returns an optional; when it is empty, nothing is shown.
  const auto Document =
      FindHelpDocument(QString::fromUtf8(DescriptorOf(TCheckKind::Detectability).HelpDocument),
                       HelpDocumentFolders(QCoreApplication::applicationDirPath()));
  if (Document && !TDialogs::OpenDocument(*Document))
    TDialogs::ShowBox(this,
                      QStringLiteral("No application could open the document\n") +
                          QDir::toNativeSeparators(*Document),
                      QStringLiteral("Cannot open the document"), QMessageBox::Warning,
                      QMessageBox::Ok);
}

// The report's widest line and all its lines, the chart beside it.
QSize TDetectabilityWindow::Wish() const {
  // Measures with the report box's font, so this must run after the fixed font is set; it also
  // reads ChartArea.
  const QFontMetrics Metrics(mmoReport->font());
  int Widest = 0;
  const QStringList Lines = Run.Report.split(QLatin1Char('\n'));
  for (const QString& Line : Lines) Widest = std::max(Widest, Metrics.horizontalAdvance(Line));
  // The text box's frame, margins and scroll bar, and the window's margins.
  const int ReportWidth = Widest + 80;
  // Example: 30 lines at 16 px spacing give 640; with a chart that is raised to 720, and without
  // one it stays 640. Either is capped at 1000.
  const int Height = static_cast<int>(Lines.size()) * Metrics.lineSpacing() + 160;
  if (!ChartArea) return {ReportWidth, std::min(Height, kLargestWishHeight)};
  return {ReportWidth + kChartWishWidth, std::clamp(Height, 720, kLargestWishHeight)};
}

void TDetectabilityWindow::Export() {
  const QFileInfo Input(Run.CsvPath);
  // Suggested beside the CSV: "run.csv" gives "run_Detectability.txt"; completeBaseName drops only
  // the last suffix.
  const QString Suggested =
      Input.dir().filePath(Input.completeBaseName() + QStringLiteral("_Detectability.txt"));
  const QString Filters =
      ChartExport ? kTextFilter + QStringLiteral(";;") + kChartFilters : kTextFilter;
  // An empty path means the dialog was cancelled, so nothing is written.
  const QString Path = AskExportPath(this, Suggested, Filters);
  if (!Path.isEmpty()) ExportTo(Path);
}

// Returns the error as well as showing it; an empty text means success.
QString TDetectabilityWindow::ExportTo(const QString& Path) {
  const QString Error = WriteExport(Path);
  if (!Error.isEmpty())
    TDialogs::ShowBox(this, Error, QStringLiteral("Export"), QMessageBox::Warning, QMessageBox::Ok);
  return Error;
}

QString TDetectabilityWindow::WriteExport(const QString& Path) const {
  // The suffix is lowercased, so ".PNG" is also taken as a chart.
  const QString Suffix = QFileInfo(Path).suffix().toLower();
  const std::string Local = QFile::encodeName(Path).toStdString();
  if (Suffix == QLatin1String("txt")) {
    // The report is written with a trailing newline; a returned failure text becomes the message.
    const auto Failure = WriteFileAtomically(Local, Run.Report.toStdString() + '\n');
    if (!Failure) return {};
    return QStringLiteral("Cannot write the file \"%1\": %2")
        .arg(QDir::toNativeSeparators(Path), QString::fromStdString(*Failure));
  }
  const bool Chart = Suffix == QLatin1String("png") || Suffix == QLatin1String("svg") ||
                     Suffix == QLatin1String("pdf");
  // The hook's returned text is passed on as the error, so an empty one counts as success.
  if (Chart && ChartExport) return QString::fromStdString(ChartExport(Figure, Local));
  // Without an export hook, every suffix other than txt gets the text-only message; with a hook,
  // an unknown suffix gets the list of formats.
  if (!ChartExport)
    return QStringLiteral("This window has no chart: the report is exported as text (.txt).");
  return QStringLiteral("Export as .txt (the report), .png, .svg or .pdf (the chart).");
}

}  // namespace nocturo
