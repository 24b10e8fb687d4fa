#include "shell/main_window.h"

#include <qcustomplot.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "charts/chart_export.h"
#include "charts/chart_plot.h"
#include "charts/chart_window.h"
#include "checks/check_run.h"
#include "common/chart_size.h"
#include "common/header_scan.h"
#include "common/messages.h"
#include "common/parsers.h"
#include "shell/aperture_choice.h"
#include "shell/dialogs.h"
#include "shell/form_scaling.h"
#include "shell/help_documents.h"
#include "ui_main_window.h"

namespace nocturo {

namespace {

// The detectability chart, drawn in the report's window and exported from it at the runner's
// default chart size, as nocturo-chart draws the runner's, under the same title.
TDetChartHooks DetectabilityChartHooks() {
  const auto Title = [](const TDetFigure& Figure) {
    return QString::fromStdString(RunChartTitle(DescriptorOf(TCheckKind::Detectability), Figure));
  };
  TDetChartHooks Hooks;
  Hooks.Chart = [Title](const TDetFigure& Figure, QWidget* Parent) -> QWidget* {
    auto* Plot = new charts::TChartPlot(Parent);
    // A picture beside the report: its panels neither pan nor zoom.
    Plot->setInteractions(QCP::Interactions());
    Plot->ShowFigure(Figure, Title(Figure));
    return Plot;
  };
  Hooks.Export = [Title](const TDetFigure& Figure, const std::string& Path) {
    const TChartSize Size;
    charts::TChartPlot Plot;
    Plot.resize(Size.Width, Size.Height);
    Plot.ShowFigure(Figure, Title(Figure));
    return charts::ExportChart(Plot, Path, Size.Width, Size.Height).toStdString();
  };
  return Hooks;
}

// The caption of the box that shows a failure the click could not get past.
constexpr std::string_view kFailureCaption = "Error";
constexpr std::string_view kUnknownFailureText = "The action failed for an unknown reason.";
constexpr std::string_view kNoApplicationCaption = "Cannot open the document";
constexpr std::string_view kNoApplicationText = "No application could open the document";
// Why Open Results File is off after a run that wrote no results file. A completed run writes
// none only when the occulted-signal check found anomalies.
constexpr std::string_view kResultsNotSavedTip =
    "No results file: it could not be written (see the end of the report).";
constexpr std::string_view kNoResultsDueTip =
    "No results file: the recording has signal anomalies, listed in the report.";
// The memo's margins on the design form; a long file name keeps to the same right margin.
constexpr int kFormMargin = 62;
constexpr std::string_view kOtherCheckCaption = "Another check is selected";

// Next runs the check of ModuleIndex, which only Confirm and Help set: a list showing another
// check would run what the user does not see.
std::string OtherCheckSelectedText(const TCheckDescriptor& Selected, const TCheckDescriptor& Runs) {
  return std::string(Selected.Title) + " is selected, but Next runs " + std::string(Runs.Title) +
         ": click Help to switch to it, or select " + std::string(Runs.Title) + " again.";
}

double PrimaryScreenDpi() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->logicalDotsPerInch() : kDesignDpi;
}

QSize PrimaryScreenFreeArea() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry().size() : QSize();
}

QString FromUtf8(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// File names go to the core as the bytes the file system knows them by.
std::string LocalPath(const QString& Path) {
  return QFile::encodeName(Path).toStdString();
}

// A label is as wide as its text, whatever the font that stands in for Arial makes of it.
void FitToText(QLabel& Label) {
  Label.resize(Label.sizeHint().width(), Label.height());
}

void ShowLabel(QLabel& Label, const QString& Text) {
  Label.setText(Text);
  FitToText(Label);
  Label.show();
}

}  // namespace

TfMain::TfMain(QWidget* Parent) : TfMain(PrimaryScreenDpi(), PrimaryScreenFreeArea(), Parent) {}

TfMain::TfMain(double ScreenDpi, QWidget* Parent) : TfMain(ScreenDpi, QSize(), Parent) {}

TfMain::TfMain(double ScreenDpi, QSize FreeArea, QWidget* Parent)
    : QWidget(Parent), Ui(std::make_unique<Ui::TfMain>()) {
  InstallFontSubstitutes();
  Ui->setupUi(this);
  Ui->NCversion->setText(FromUtf8(kVersionText));
  QFont FormFont = font();
  FormFont.setStyleHint(QFont::SansSerif);
  setFont(FormFont);
  QFont MemoFont = Ui->mmoResults->font();
  MemoFont.setStyleHint(QFont::Monospace);
  MemoFont.setFixedPitch(true);
  Ui->mmoResults->setFont(MemoFont);

  DesignScale = FittedScale(ScreenDpi > 0 ? ScreenDpi / kDesignDpi : 1.0, size(), FreeArea);
  ScaleForm(*this, DesignScale);
  for (QLabel* Label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) FitToText(*Label);
  Apertures = std::make_unique<TApertureChoice>(*Ui, DesignScale);
  lblWarning = new QLabel(this);
  lblWarning->setObjectName("lblWarning");
  lblWarning->setStyleSheet("color: rgb(160, 0, 0);");
  lblWarning->hide();

  RenewOpenDialog(QString());

  State.ThousandSeparator = ThousandSeparatorFromLocale();

  connect(Ui->btnConfirm, &QPushButton::clicked, this, &TfMain::btnConfirmClick);
  connect(Ui->btnNext, &QPushButton::clicked, this, &TfMain::btnNextClick);
  connect(Ui->btnHelp, &QPushButton::clicked, this, &TfMain::btnHelpClick);
  connect(Ui->btnOpenResultsFile, &QPushButton::clicked, this, &TfMain::btnOpenResultsFileClick);
  connect(Ui->btnShowChart, &QPushButton::clicked, this, &TfMain::btnShowChartClick);
  connect(Ui->btnDetectability, &QPushButton::clicked, this, &TfMain::btnDetectabilityClick);
  connect(Ui->btnExit, &QPushButton::clicked, this, &TfMain::btnExitClick);
  connect(Ui->ediValue, &QLineEdit::returnPressed, this, &TfMain::NextFromKeyboard);
  for (QComboBox* List : {Ui->cbxNbLED, Ui->cbxAperture1, Ui->cbxAperture2, Ui->cbxAperture3})
    List->installEventFilter(this);
  // Enter on a button that has the keyboard presses it, as in a dialog; the focused button is
  // drawn as the one Enter presses.
  for (QPushButton* Button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    Button->setAutoDefault(true);
  // The tab order runs as the screen reads, from Help; the form still opens on the module list.
  Ui->rgSelectModuleItem0->setFocus();

  CentreOnScreen(*this);
}

TfMain::~TfMain() = default;

void TfMain::ShowResultsLayout() {
  Ui->mmoResults->move(Ui->mmoResults->x(), Scaled(450));
  Ui->mmoResults->show();
  Ui->btnExit->move(Ui->btnExit->x(), Scaled(942));
  Ui->btnExit->show();
  Ui->btnOpenResultsFile->move(Ui->btnOpenResultsFile->x(), Scaled(942));
  Ui->btnOpenResultsFile->show();
  Ui->btnShowChart->move(Ui->btnShowChart->x(), Scaled(942));
  Ui->btnShowChart->show();
  Ui->btnDetectability->move(Ui->btnDetectability->x(), Scaled(942));
}

void TfMain::SetResultsText(const QString& Text) {
  Ui->mmoResults->setPlainText(Text);
}

QString TfMain::VersionText() const {
  return Ui->NCversion->text();
}

void TfMain::btnConfirmClick() {
  RunGuarded([this] { ConfirmSteps(); });
}

void TfMain::btnNextClick() {
  RunGuarded([this] { NextSteps(); });
}

void TfMain::btnHelpClick() {
  RunGuarded([this] { HelpSteps(); });
}

void TfMain::btnOpenResultsFileClick() {
  RunGuarded([this] {
    if (!State.ResultsFileName.empty())
      OpenWithDesktop(QFile::decodeName(State.ResultsFileName.c_str()));
  });
}

// A window of its own, so the report stays readable beside it; one per report: while it is open
// the click brings it to the front.
void TfMain::btnShowChartClick() {
  RunGuarded([this] {
    if (ChartWindow) {
      if (ChartWindow->isMinimized()) ChartWindow->showNormal();
      ChartWindow->show();
      ChartWindow->raise();
      ChartWindow->activateWindow();
      return;
    }
    if (ChartCheck && ChartFigure)
      ChartWindow = charts::OpenRunChart(this, *ChartCheck, *ChartFigure,
                                         QFile::decodeName(ChartCsvFileName.c_str()));
  });
}

// Detectability of the occulted-signal report's light curve, in a run of its own; a click while
// one is under way brings its progress to the front.
void TfMain::btnDetectabilityClick() {
  RunGuarded([this] {
    if (!DetectabilityState) return;
    if (!Detectability) {
      Detectability = std::make_unique<TDetectabilitySession>();
      Detectability->SetChartHooks(DetectabilityChartHooks());
    }
    Detectability->Start(this, *DetectabilityState);
  });
}

void TfMain::btnExitClick() {
  RunGuarded([this] { close(); });
}

// A failure ends the click where it happened; the window stays as far as the click had brought
// it and the program goes on.
template <typename TSteps>
void TfMain::RunGuarded(TSteps&& Steps) {
  try {
    Steps();
  } catch (const std::exception& Failure) {
    ShowBox(Failure.what(), kFailureCaption, QMessageBox::Critical);
  } catch (...) {
    ShowBox(kUnknownFailureText, kFailureCaption, QMessageBox::Critical);
  }
}

void TfMain::ConfirmSteps() {
  ApplyConfirmSettings(State);
  const TCheckDescriptor* Check = SelectedCheck();
  if (!Check) {
    ShowBox(kSelectModuleText, "", QMessageBox::Warning);
    return;
  }
  State.ModuleIndex = Check->ModuleIndex;

  const QString Chosen = ChooseCsvFile();
  if (Chosen.isEmpty()) {
    ShowBox(kNoFileText, kNoFileCaption, QMessageBox::Critical);
    return;
  }
  const QString FullPath = QFileInfo(Chosen).absoluteFilePath();
  State.CsvFileName = LocalPath(FullPath);
  // The report on screen is of another run; it must not stand under the new file's prompt.
  HideReport();
  Apertures->Hide();
  ShowFileName(FullPath);

  State.HeaderOk = CheckTangraHeader(State);
  if (!State.HeaderOk) {
    ShowBox(kUnknownFormatText, kUnknownFormatCaption, QMessageBox::Critical);
    close();
    return;
  }

  if (Check->Parameter == TParameterKind::LedCount)
    AskForLedCount(*Check);
  else
    AskForNumber(FromUtf8(Check->ParameterPrompt));
  Apertures->Offer(*Check, State.Source);
}

QString TfMain::ChooseCsvFile() {
  const QString Chosen = TDialogs::AskOpenFileName(*odgCsvFile);
  const QString Last = Chosen.isEmpty() ? QFile::decodeName(State.CsvFileName.c_str()) : Chosen;
  RenewOpenDialog(Last.isEmpty() ? QString() : QFileInfo(Last).absolutePath());
  return Chosen;
}

// A dialog that has been used keeps the last name in its name box, where the next typing is
// appended to it, and its completion list can pop up again once the dialog's folder has loaded,
// after the dialog has closed, and take the next key typed into the window. Each confirm gets a
// fresh dialog instead, opening in Folder (when empty, where the toolkit's dialogs were last).
void TfMain::RenewOpenDialog(const QString& Folder) {
  if (odgCsvFile) {
    for (QCompleter* Completer : odgCsvFile->findChildren<QCompleter*>())
      if (QAbstractItemView* List = Completer->popup()) List->hide();
    delete odgCsvFile;
  }
  // The form's one component without a place on it.
  odgCsvFile = new QFileDialog(this, QStringLiteral("Open CSV file"), QString(),
                               QStringLiteral("Fichier csv (*.csv)"));
  odgCsvFile->setObjectName(QStringLiteral("odgCsvFile"));
  odgCsvFile->setFileMode(QFileDialog::ExistingFile);
  odgCsvFile->setAcceptMode(QFileDialog::AcceptOpen);
  // Set after creation: a new dialog goes back to the folder any dialog of the program visited
  // last, whatever folder it was created with.
  if (!Folder.isEmpty()) odgCsvFile->setDirectory(Folder);
}

// The memo and every button a report brings: all buttons but the workflow's Confirm, Next and
// Help.
void TfMain::HideReport() {
  Ui->mmoResults->hide();
  lblWarning->hide();
  for (QPushButton* Button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (Button != Ui->btnConfirm && Button != Ui->btnNext && Button != Ui->btnHelp) Button->hide();
}

// A long path is cut in its middle, keeping its start and the file's name, to the memo's right
// margin; the whole path is in the tooltip.
void TfMain::ShowFileName(const QString& Path) {
  QLabel& Label = *Ui->lblFileName;
  const QString Native = QDir::toNativeSeparators(Path);
  const int Room = width() - Label.x() - Scaled(kFormMargin);
  Label.setToolTip(Native);
  ShowLabel(Label, Label.fontMetrics().elidedText(Native, Qt::ElideMiddle, Room));
  // The label needs a little more than its text (the slant of the italic).
  if (Label.width() > Room)
    ShowLabel(Label,
              Label.fontMetrics().elidedText(Native, Qt::ElideMiddle, 2 * Room - Label.width()));
}

void TfMain::AskForNumber(const QString& Prompt) {
  Ui->cbxNbLED->hide();
  ShowLabel(*Ui->lblInfoEdit1, Prompt);
  Ui->ediValue->show();
  Ui->lblInfoEdit2->show();
  Ui->ediValue->setFocus();
  ShowNextButton();
}

void TfMain::AskForLedCount(const TCheckDescriptor& Check) {
  Ui->ediValue->hide();
  ShowLabel(*Ui->lblInfoEdit1, FromUtf8(Check.ParameterPrompt));
  // The list takes the place of the edit box.
  Ui->cbxNbLED->move(Scaled(143), Ui->cbxNbLED->y());
  Ui->cbxNbLED->show();
  Ui->lblInfoEdit2->show();
  ShowNextButton();
}

// After an acquisition-delay run the memo stands at Top 450, over the Next button at Top 449:
// the button comes to the front so that the next run can be started.
void TfMain::ShowNextButton() {
  Ui->btnNext->raise();
  Ui->btnNext->show();
}

// A list that cannot be typed into does nothing with Enter: the window takes it.
bool TfMain::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Watched == Ui->cbxNbLED || Apertures->IsList(Watched)) &&
      Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      NextFromKeyboard();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Enter in the value box or a list is a click on Next, while Next is there to click.
void TfMain::NextFromKeyboard() {
  if (Ui->btnNext->isVisibleTo(this)) Ui->btnNext->click();
}

void TfMain::NextSteps() {
  const TCheckDescriptor& Check = *CheckAtModuleIndex(State.ModuleIndex);
  if (const TCheckDescriptor* Selected = SelectedCheck(); Selected && Selected != &Check) {
    ShowBox(OtherCheckSelectedText(*Selected, Check), kOtherCheckCaption, QMessageBox::Warning);
    return;
  }
  // None for a Tangra export, where the run refuses names.
  State.Source.RequestedNames = Apertures->RequestedNames(Check);
  TCheckResult Result = RunCheck(Check, ParameterText(Check), State, Platform, Modules,
                                 [this, &Check] { PrepareForRun(Check); });
  if (Result.ParameterRefused) {
    ClearValue();
    return;
  }
  if (!Result.ReportBuilt()) return;
  SetResultsText(QString::fromStdString(Result.Report));
  ShowResultsLayout();
  ShowResultsFileState(Result);
  ShowWarnings(Result.Warnings);
  // The run the report shows, whose chart Show Chart opens; an earlier run's chart window stays
  // as it is.
  ChartCheck = &Check;
  ChartFigure = std::move(Result.Figure);
  ChartCsvFileName = State.CsvFileName;
  ChartWindow = nullptr;
  // Detectability reads the light curve of an occulted-signal report, with its magnitude drop.
  const bool Occulted = Check.Kind == TCheckKind::OccultedSignal;
  DetectabilityState = Occulted ? std::optional<TNocturoState>(State) : std::nullopt;
  Ui->btnDetectability->setVisible(Occulted);
}

// The warnings of the run in the gap between the report and the buttons below it, cut to the
// report's width (the whole text in the tooltip).
void TfMain::ShowWarnings(const std::vector<std::string>& Warnings) {
  QString Text;
  for (const std::string& Warning : Warnings)
    Text += (Text.isEmpty() ? "" : " ") + QString::fromStdString(Warning);
  lblWarning->setVisible(!Text.isEmpty());
  if (Text.isEmpty()) return;
  const QRect Memo = Ui->mmoResults->geometry();
  QFont Font = font();
  Font.setPixelSize(Scaled(15));
  lblWarning->setFont(Font);
  lblWarning->setGeometry(Memo.x(), Memo.bottom() + 1, Memo.width(),
                          Ui->btnExit->y() - Memo.bottom() - 1);
  lblWarning->setToolTip(Text);
  lblWarning->setText(lblWarning->fontMetrics().elidedText(Text, Qt::ElideRight, Memo.width()));
  lblWarning->raise();
}

// Open Results File is off, saying why, when the run wrote no results file.
void TfMain::ShowResultsFileState(const TCheckResult& Result) {
  const bool Written = Result.ResultsFile.has_value();
  Ui->btnOpenResultsFile->setEnabled(Written);
  const std::string_view Why =
      Written ? std::string_view()
              : (Result.Outcome == TCheckOutcome::ResultsNotSaved ? kResultsNotSavedTip
                                                                  : kNoResultsDueTip);
  Ui->btnOpenResultsFile->setToolTip(FromUtf8(Why));
}

// The value box's text, or the count of the LED list's item.
std::string TfMain::ParameterText(const TCheckDescriptor& Check) const {
  if (Check.Parameter != TParameterKind::LedCount) return Ui->ediValue->text().toStdString();
  switch (Ui->cbxNbLED->currentIndex()) {
    case 0:
      return "1";
    case 1:
      return "3";
    default:
      return {};
  }
}

// The occulted-signal and timestamp checks serve one analysis a program run: they leave no way
// to confirm again. EXIT comes at once, so that a run that fails still leaves a way out.
void TfMain::PrepareForRun(const TCheckDescriptor& Check) {
  if (!Check.ConfirmAgain) Ui->btnConfirm->hide();
  Ui->lblInfoEdit2->hide();
  Ui->btnNext->hide();
  Ui->btnExit->show();
}

void TfMain::ClearValue() {
  Ui->ediValue->clear();
  // After Help has switched the module the edit box may be hidden; a hidden box takes no focus.
  if (Ui->ediValue->isVisibleTo(this)) Ui->ediValue->setFocus();
}

void TfMain::HelpSteps() {
  const TCheckDescriptor* Check = SelectedCheck();
  if (!Check) {
    ShowBox(kSelectModuleText, "", QMessageBox::Warning);
    return;
  }
  State.ModuleIndex = Check->ModuleIndex;
  // A missing guide says nothing.
  const auto Document = FindHelpDocument(
      FromUtf8(Check->HelpDocument), HelpDocumentFolders(QCoreApplication::applicationDirPath()));
  if (Document) OpenWithDesktop(*Document);
}

// The user is told where the document is when the desktop has no application to open it with.
void TfMain::OpenWithDesktop(const QString& Path) {
  if (TDialogs::OpenDocument(Path)) return;
  TDialogs::ShowBox(this, FromUtf8(kNoApplicationText) + '\n' + QDir::toNativeSeparators(Path),
                    FromUtf8(kNoApplicationCaption), QMessageBox::Warning, QMessageBox::Ok);
}

// The list's items stand in the order of the checks' ModuleIndex.
const TCheckDescriptor* TfMain::SelectedCheck() const {
  const QRadioButton* const Items[] = {Ui->rgSelectModuleItem0, Ui->rgSelectModuleItem1,
                                       Ui->rgSelectModuleItem2};
  for (int Index = 0; Index < 3; ++Index)
    if (Items[Index]->isChecked()) return CheckAtModuleIndex(Index);
  return nullptr;
}

int TfMain::Scaled(int DesignPixels) const {
  return ScaledLength(DesignPixels, DesignScale);
}

void TfMain::ShowBox(std::string_view Text, std::string_view Caption, QMessageBox::Icon Icon) {
  TDialogs::ShowBox(this, FromUtf8(Text), FromUtf8(Caption), Icon, QMessageBox::Ok);
}

}  // namespace nocturo
