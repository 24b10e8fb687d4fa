// The window's workflow: its states, its own messages M1 to M6 and the edge cases of the steps.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "charts/chart_window.h"
#include "shell/help_documents.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

using nocturo::TDialogs;
using nocturo::test::Shown;
using nocturo::test::TTempFolder;
using nocturo::test::TWindowDriver;
using nocturo::test::TWorkingDirectory;

namespace {

// The window's own message texts, compared exactly: a change of wording in the window must be made
// here as well.
const QString kSelectModule = "Select a module please!";
const QString kNoFile = "ERROR: file not found or no csv file selected.";
const QString kUnknownFormat =
    "Unaccepted file format.\n\nOnly csv file from Tangra with 'TextValue - [HH:mm:ss.fff] "
    "Excel Friendly' choice is supported.\n\nEND OF APPLICATION.";
const QString kNotDecimal = "The value entered is not a valid decimal number.";
const QString kNotInteger = "The value entered is not a valid integer number.";
const QString kTooFewSignals =
    "The number of signals found in the CSV file is less than 3\nCheck the file.\n\nEND OF "
    "APPLICATION.";

// Both lists keep creation order, so comparing them with ShownControls checks the exact set shown.
// The LED list state shows no ediValue but keeps lblInfoEdit2 and btnNext.
const QStringList kAskingNumber =
    Shown({"lblFileName", "lblInfoEdit1", "ediValue", "lblInfoEdit2", "btnNext"});
const QStringList kAskingLedCount =
    Shown({"lblFileName", "lblInfoEdit1", "lblInfoEdit2", "btnNext", "cbxNbLED"});

QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}

// The pop-up windows left on screen, such as the completion list of a line edit.
int ShownPopups() {
  // A completion list is a top-level Qt::Popup, so counting visible ones finds a list left over
  // after its line edit's dialog closed.
  int Count = 0;
  for (const QWidget* Window : QApplication::topLevelWidgets())
    if (Window->isVisible() && Window->windowType() == Qt::Popup) ++Count;
  return Count;
}

// The chart windows on screen.
QList<nocturo::charts::TChartWindow*> ShownCharts() {
  QList<nocturo::charts::TChartWindow*> Charts;
  // Top-level widgets of every kind are listed, and qobject_cast keeps only chart windows;
  // minimised ones still count as visible.
  for (QWidget* Window : QApplication::topLevelWidgets())
    if (auto* Chart = qobject_cast<nocturo::charts::TChartWindow*>(Window);
        Chart && Chart->isVisible())
      Charts.append(Chart);
  return Charts;
}

// Tab from the control that has the keyboard; the name of the one that has it next.
QString TabFrom(QWidget& Window) {
  // The key goes to the control that has focus, and the answer is read after the key has been
  // handled. It is empty when focus has left every widget.
  QTest::keyClick(Window.focusWidget(), Qt::Key_Tab);
  return Window.focusWidget() ? Window.focusWidget()->objectName() : QString();
}

// What the open dialog showed when it opened, before the user typed Name into its name box and
// took it.
struct TOpenDialogSeen {
  QString NameBox;
  QString Folder;
  bool ListShown = false;
};

// Here the open dialog really shows instead of taking a queued answer. It is modal, so the Confirm
// click blocks in its event loop, and the timer started before the click is what acts inside it.
// Seen is filled by the time the click returns.
TOpenDialogSeen ConfirmByTyping(TWindowDriver& Driver, int Module, const QString& Name) {
  TOpenDialogSeen Seen;
  TDialogs::ShowNextOpenDialog();
  // Waits for the dialog to come up, then acts in it as the user would.
  QTimer Watch;
  // The timer polls every 10 ms until a modal file dialog is active.
  Watch.setInterval(10);
  QElapsedTimer Waiting;
  Waiting.start();
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    auto* Dialog = qobject_cast<QFileDialog*>(Modal);
    if (!Dialog) {
      // Anything else modal that stays up would wait for a user forever: close it, so the
      // test fails on what it finds instead of hanging.
      if (auto* Other = qobject_cast<QDialog*>(Modal); Other && Waiting.hasExpired(10000)) {
        Watch.stop();
        Other->reject();
      }
      return;
    }
    Watch.stop();
    // The name box is taken to be the widget with focus in the dialog. When something else has it,
    // the dialog is rejected and Seen stays empty, which the caller's comparisons then show.
    auto* NameBox = qobject_cast<QLineEdit*>(Dialog->focusWidget());
    if (!NameBox) {
      Dialog->reject();
      return;
    }
    Seen.NameBox = NameBox->text();
    Seen.Folder = Dialog->directory().absolutePath();
    QTest::keyClicks(NameBox, Name);
    // The list comes up once the dialog has read the folder.
    Seen.ListShown = QTest::qWaitFor([] { return ShownPopups() > 0; }, 2000);
    // The dialog closes with its list still up, as Enter in a real desktop leaves it. A name it
    // would refuse with a box of its own is cancelled instead.
    if (QFileInfo(Dialog->directory(), Name).isFile())
      static_cast<QDialog*>(Dialog)->accept();
    else
      Dialog->reject();
  });
  Watch.start();
  Driver.SelectModule(Module);
  Driver.Click("btnConfirm");
  return Seen;
}

}  // namespace

class TWorkflowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TTempFolder> Folder;
  std::unique_ptr<TWorkingDirectory> Here;
  QString OneObject, ThreeObjects, NotTangra;

  // Boxes count from the driver's construction, since its constructor resets TDialogs. Exactly one
  // box means no other message came with this one.
  void ExpectOneBox(const TWindowDriver& Driver, const QString& Text, const QString& Caption,
                    QMessageBox::Icon Icon) {
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Text, Text);
    QCOMPARE(Driver.Boxes()[0].Caption, Caption);
    QCOMPARE(Driver.Boxes()[0].Icon, Icon);
    QCOMPARE(Driver.Boxes()[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

 private slots:
  void init() {
    Folder = std::make_unique<TTempFolder>();
    Here = std::make_unique<TWorkingDirectory>(Folder->Path());
    // Three files per test: a one-object export, a three-object LED recording, and a CSV that is
    // not a Tangra export.
    OneObject = Q(Folder->Write("one.csv", nocturo::test::SteadyStarExport(20)));
    ThreeObjects = Q(Folder->Write("three.csv", nocturo::test::LedRecording(20, {0, 5, 10})));
    NotTangra = Q(Folder->Write("other.csv", "Date,Value\n1,2\n"));
  }
  void cleanup() {
    Here.reset();
    Folder.reset();
  }

  void startsWithOnlyTheModuleChoiceShown() {
    TWindowDriver Driver;
    // Shown({}) is the start state: names, version, module list, Confirm and Help.
    QCOMPARE(Driver.ShownControls(), Shown({}));
    for (int Item = 0; Item < 3; ++Item)
      QVERIFY(
          !Driver.Control<QRadioButton>(QString("rgSelectModuleItem%1").arg(Item))->isChecked());
  }

  void noModuleSelected_data() {
    QTest::addColumn<QString>("Button");
    QTest::newRow("confirm") << "btnConfirm";
    QTest::newRow("help") << "btnHelp";
  }
  void noModuleSelected() {
    QFETCH(QString, Button);
    TWindowDriver Driver;
    // The file name is queued before the click, so a box that appeared only after the dialog had
    // taken it would be told apart by the queue still holding it.
    TDialogs::SetNextFileName(OneObject);
    QVERIFY(Driver.Click(Button));
    ExpectOneBox(Driver, kSelectModule, "", QMessageBox::Warning);
    QCOMPARE(Driver.ShownControls(), Shown({}));
    // Nothing was opened: with no module selected, Help does not look for a guide.
    QVERIFY(TDialogs::OpenedDocuments().isEmpty());
    // The open dialog was not asked: its queued answer is still there for a real confirm.
    Driver.SelectModule(1);
    QVERIFY(Driver.Click("btnConfirm"));
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
  }

  void cancelledOpenDialogKeepsTheModule() {
    TWindowDriver Driver;
    // An empty name answers the dialog as cancelled.
    Driver.Confirm(2, QString());
    ExpectOneBox(Driver, kNoFile, "Error", QMessageBox::Critical);
    QCOMPARE(Driver.ShownControls(), Shown({}));
    // The module choice is kept even though no file came of it.
    QCOMPARE(Driver.Window().SharedState().ModuleIndex, 2);
  }

  void unknownFormatShowsThePathThenEnds() {
    TWindowDriver Driver;
    Driver.Confirm(0, NotTangra);
    ExpectOneBox(Driver, kUnknownFormat, "Unknown Format", QMessageBox::Critical);
    // Once the window is hidden, isVisible() is false for every child. isVisibleTo(&Window) still
    // tells which controls the window had set to show.
    QVERIFY(!Driver.Window().isVisible());
    QCOMPARE(Driver.Text("lblFileName"), NotTangra);
    QVERIFY(Driver.Control("lblFileName")->isVisibleTo(&Driver.Window()));
    QVERIFY(!Driver.Control("lblInfoEdit1")->isVisibleTo(&Driver.Window()));
    QVERIFY(!Driver.Control("ediValue")->isVisibleTo(&Driver.Window()));
  }

  void confirmAsksForTheParameter_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<QString>("Prompt");
    QTest::newRow("occulted signal") << 0 << "Input predicted magnitude drop";
    QTest::newRow("timestamps") << 1 << "Input duration of exposition in millisecondes";
  }
  void confirmAsksForTheParameter() {
    QFETCH(int, Module);
    QFETCH(QString, Prompt);
    TWindowDriver Driver;
    Driver.Confirm(Module, OneObject);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
    QCOMPARE(Driver.Text("lblFileName"), OneObject);
    QCOMPARE(Driver.Text("lblInfoEdit1"), Prompt);
    QCOMPARE(Driver.Text("lblInfoEdit2"),
             QString::fromUtf8("And click on \u2018Next\u2019 button"));
    // Focus moves to the value box, so the user can type at once.
    QCOMPARE(Driver.Window().focusWidget(), Driver.Control("ediValue"));
    // The labels take the width of their texts.
    QCOMPARE(Driver.Control("lblFileName")->width(),
             Driver.Control<QLabel>("lblFileName")->sizeHint().width());
  }

  void confirmAsksForTheLedCount() {
    TWindowDriver Driver;
    Driver.Confirm(2, OneObject);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), kAskingLedCount);
    QCOMPARE(Driver.Text("lblInfoEdit1"), QString("Select LED Signal Number"));
    // The LED list moves from its designed 512, 362 into the place of the value box, 143, 362.
    QCOMPARE(Driver.Control("cbxNbLED")->pos(), QPoint(143, 362));
    QCOMPARE(Driver.Control<QComboBox>("cbxNbLED")->currentIndex(), 0);
  }

  void confirmingAnotherModuleSwapsTheInputs() {
    TWindowDriver Driver;
    Driver.Confirm(2, OneObject);
    Driver.Confirm(0, ThreeObjects);
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
    // Switching back puts the value box where the list stood, so both inputs share one place.
    QCOMPARE(Driver.Control("ediValue")->pos(), QPoint(143, 362));
    QCOMPARE(Driver.Text("lblFileName"), ThreeObjects);
    Driver.Confirm(2, OneObject);
    QCOMPARE(Driver.ShownControls(), kAskingLedCount);
    QCOMPARE(Driver.Control("cbxNbLED")->pos(), QPoint(143, 362));
  }

  void refusedValues_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Message");
    // The decimal separator must be a dot, so the comma form is refused. A trailing blank on an
    // integer is refused too.
    QTest::newRow("comma decimal") << 0 << "0,8" << kNotDecimal;
    QTest::newRow("empty decimal") << 0 << "" << kNotDecimal;
    QTest::newRow("words") << 0 << "one" << kNotDecimal;
    QTest::newRow("fraction for milliseconds") << 1 << "40.5" << kNotInteger;
    QTest::newRow("empty integer") << 1 << "" << kNotInteger;
    QTest::newRow("blank after the digits") << 1 << "40 " << kNotInteger;
  }
  void refusedValues() {
    QFETCH(int, Module);
    QFETCH(QString, Value);
    QFETCH(QString, Message);
    TWindowDriver Driver;
    Driver.Confirm(Module, OneObject);
    Driver.TypeValue(Value);
    QVERIFY(Driver.Click("btnNext"));
    ExpectOneBox(Driver, Message, "", QMessageBox::Warning);
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
    // After a refusal the box is emptied and focused again, ready for the next try.
    QCOMPARE(Driver.Control<QLineEdit>("ediValue")->text(), QString());
    QCOMPARE(Driver.Window().focusWidget(), Driver.Control("ediValue"));
    // Nothing ran: the next try is still possible.
    QVERIFY(TDialogs::OpenedDocuments().isEmpty());
  }

  void helpSwitchesTheModuleBeforeNext() {
    TWindowDriver Driver;
    Driver.Confirm(0, OneObject);
    Driver.SelectModule(1);
    QVERIFY(Driver.Click("btnHelp"));
    // Help has switched the running check to module 1, so this value is now read as an integer and
    // refused.
    Driver.TypeValue("0.5");  // a magnitude drop, read now as milliseconds
    QVERIFY(Driver.Click("btnNext"));
    ExpectOneBox(Driver, kNotInteger, "", QMessageBox::Warning);
    QCOMPARE(Driver.Window().SharedState().ModuleIndex, 1);
  }

  void helpFromTheLedCountToANumberReadsTheHiddenEditBox() {
    TWindowDriver Driver;
    Driver.Confirm(2, OneObject);
    Driver.SelectModule(0);
    QVERIFY(Driver.Click("btnHelp"));
    // ediValue is hidden in the LED count state and empty, so reading it for module 0 gives the
    // decimal refusal.
    QVERIFY(Driver.Click("btnNext"));
    ExpectOneBox(Driver, kNotDecimal, "", QMessageBox::Warning);
    // Only the message: the hidden edit box is not shown and takes no focus.
    QCOMPARE(Driver.ShownControls(), kAskingLedCount);
    QVERIFY(Driver.Window().focusWidget() != Driver.Control("ediValue"));
  }

  // The list may show another check than the one Next would run: Next then runs nothing and says
  // so, until Help switches to the check shown or the list shows the confirmed one again.
  void nextRefusesWhileTheListShowsAnotherCheck_data() {
    QTest::addColumn<int>("Confirmed");
    QTest::addColumn<int>("Selected");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Told");
    QTest::newRow("timestamps shown, occulted signal runs")
        << 0 << 1 << "40"
        << "Check Timestamps is selected, but Next runs Check Occulted Signal: click Help to "
           "switch to it, or select Check Occulted Signal again.";
    QTest::newRow("occulted signal shown, LEDs run")
        << 2 << 0 << ""
        << "Check Occulted Signal is selected, but Next runs Acquisition Delay: click Help to "
           "switch to it, or select Acquisition Delay again.";
    QTest::newRow("acquisition delay shown, timestamps run")
        << 1 << 2 << "40"
        << "Acquisition Delay is selected, but Next runs Check Timestamps: click Help to switch "
           "to it, or select Check Timestamps again.";
  }
  void nextRefusesWhileTheListShowsAnotherCheck() {
    QFETCH(int, Confirmed);
    QFETCH(int, Selected);
    QFETCH(QString, Value);
    QFETCH(QString, Told);
    // A single LED seen 12 ms late over 2500 frames, enough for the acquisition delay check to run
    // when confirmed.
    const QString Leds = Q(Folder->Write("leds.csv", nocturo::test::LedRecording(2500, {12})));
    TWindowDriver Driver;
    Driver.Confirm(Confirmed, Leds);
    const QStringList Asking = Driver.ShownControls();
    Driver.TypeValue(Value);
    Driver.SelectModule(Selected);
    QVERIFY(Driver.Click("btnNext"));
    ExpectOneBox(Driver, Told, "Another check is selected", QMessageBox::Warning);
    // Nothing ran and nothing was cleared.
    QCOMPARE(Driver.ShownControls(), Asking);
    QCOMPARE(Driver.Control<QLineEdit>("ediValue")->text(), Value);
    QCOMPARE(Driver.Window().SharedState().ModuleIndex, Confirmed);
    QVERIFY(Driver.Window().SharedState().ResultsFileName.empty());
    // leds.csv has no underscore, so any match here would be a file written by a run.
    QCOMPARE(QDir(Q(Folder->Path().string())).entryList({"*_*.csv"}), QStringList());
    // Back on the confirmed check, Next runs it.
    Driver.SelectModule(Confirmed);
    QVERIFY(Driver.Click("btnNext"));
    // Still one box, the refusal's: the run itself added none.
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QVERIFY(Driver.Control("mmoResults")->isVisible());
  }

  // Help switches the check that Next runs to the one the list shows.
  void nextRunsTheCheckHelpSwitchedTo() {
    TWindowDriver Driver;
    Driver.Confirm(0, OneObject);
    Driver.SelectModule(1);
    QVERIFY(Driver.Click("btnHelp"));
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Boxes().empty());
    QVERIFY(Driver.Control<QPlainTextEdit>("mmoResults")
                ->toPlainText()
                .startsWith("RESULTS\nStatistics of differences between timestamps."));
  }

  void threeLedsOnAOneObjectFileEnds() {
    TWindowDriver Driver;
    Driver.Confirm(2, OneObject);
    // Index 1 asks for three LEDs, but the file measures one object.
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
    QVERIFY(Driver.Click("btnNext"));
    ExpectOneBox(Driver, kTooFewSignals, "File error", QMessageBox::Critical);
    QVERIFY(!Driver.Window().isVisible());
    // The count is stored before the check fails on the file, and no results file is written.
    QCOMPARE(Driver.Window().SharedState().NbLED, 3);
    QVERIFY(Driver.Window().SharedState().ResultsFileName.empty());
    QCOMPARE(QDir(Q(Folder->Path().string())).entryList({"*_Results.csv"}), QStringList());
  }

  // The list takes no typing: whatever keys reach it, the count that runs is the one it shows.
  void ledListRunsWhatItShows_data() {
    QTest::addColumn<int>("Downs");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Count");
    // Rows: typed text alone leaves index 0 (one LED); one arrow moves to index 1 (three LEDs);
    // typing after the arrow leaves it there.
    QTest::newRow("typed count") << 0 << "2LEDs" << 1;
    QTest::newRow("arrow") << 1 << "" << 3;
    QTest::newRow("arrow, then typed") << 1 << "2LEDs" << 3;
  }
  void ledListRunsWhatItShows() {
    QFETCH(int, Downs);
    QFETCH(QString, Typed);
    QFETCH(int, Count);
    TWindowDriver Driver;
    Driver.Confirm(2, ThreeObjects);
    auto* Leds = Driver.Control<QComboBox>("cbxNbLED");
    Leds->setFocus();
    for (int Down = 0; Down < Downs; ++Down) QTest::keyClick(Leds, Qt::Key_Down);
    Driver.TypeIntoWindow(Typed);
    // Return runs Next, which stores the count in SharedState. The text is read before it, so the
    // check compares what the list showed with what ran.
    const QString Shown = Leds->currentText();
    QTest::keyClick(Leds, Qt::Key_Return);
    QCOMPARE(Shown, QString("%1 LED Signal").arg(Count));
    QCOMPARE(Driver.Window().SharedState().NbLED, Count);
  }

  void unreadableFileAtConfirmIsShownAndTheWindowGoesOn() {
    TWindowDriver Driver;
    // The file is never written, so reading fails at Confirm.
    const QString Missing = Q((Folder->Path() / "gone.csv").string());
    Driver.Confirm(1, Missing);
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QVERIFY(Driver.Boxes()[0].Text.startsWith("Cannot read the file \"" + Missing + "\""));
    QCOMPARE(Driver.Boxes()[0].Caption, QString("Error"));
    QCOMPARE(Driver.Boxes()[0].Icon, QMessageBox::Critical);
    QVERIFY(Driver.Window().isVisible());
    // The failed path stays on view in lblFileName, and no input for the check appears.
    QCOMPARE(Driver.ShownControls(), Shown({"lblFileName"}));
    Driver.Confirm(1, OneObject);
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
  }

  void failureInsideACheckLeavesTheWindowWhereTheClickGotIt() {
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    // The file exists at Confirm and is removed afterwards, so the failure happens inside the
    // check run by Next.
    std::filesystem::remove(OneObject.toStdString());
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Caption, QString("Error"));
    QCOMPARE(Driver.Boxes()[0].Icon, QMessageBox::Critical);
    QVERIFY(!Driver.Boxes()[0].Text.isEmpty());
    QVERIFY(Driver.Window().isVisible());
    // Confirm has gone with the run; EXIT stays a way out.
    QCOMPARE(Driver.ShownControls(),
             Shown({"lblFileName", "lblInfoEdit1", "ediValue", "btnExit"}, {"btnConfirm"}));
    // Help still answers.
    QVERIFY(Driver.Click("btnHelp"));
    // Help adds no box here.
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QVERIFY(Driver.Click("btnExit"));
    QVERIFY(!Driver.Window().isVisible());
  }

  void helpOpensTheGuideOfTheSelectedModule_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<QString>("Guide");
    QTest::newRow("occulted signal") << 0 << "CheckOccultationSignal_Help_en.pdf";
    QTest::newRow("timestamps") << 1 << "CheckTimeStamps_Help_en.pdf";
    QTest::newRow("acquisition delay") << 2 << "AcquisitionDelay_Help_en.pdf";
  }
  void helpOpensTheGuideOfTheSelectedModule() {
    QFETCH(int, Module);
    QFETCH(QString, Guide);
    // The guide is written to the working directory, which is where Help finds it.
    const QString InHere = Q(Folder->Write(Guide.toStdString(), "%PDF-1.4\n"));
    TWindowDriver Driver;
    Driver.SelectModule(Module);
    QVERIFY(Driver.Click("btnHelp"));
    QCOMPARE(TDialogs::OpenedDocuments(), QStringList{InHere});
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), Shown({}));
  }

  void guidesAreLookedForInOrder() {
    TTempFolder Program;
    const QString ProgramFolder = Q((Program.Path() / "bin").string());
    const QString Name = "CheckTimeStamps_Help_en.pdf";
    const auto Find = [&] {
      return nocturo::FindHelpDocument(Name, nocturo::HelpDocumentFolders(ProgramFolder))
          .value_or(QString());
    };
    // Each write adds a place that takes over from the one before. No guide gives an empty result;
    // then come share/nocturo/help beside bin, then bin itself, then the working directory.
    QCOMPARE(Find(), QString());
    const QString Shared = Q(Program.Write("share/nocturo/help/" + Name.toStdString(), "%PDF"));
    QCOMPARE(Find(), Shared);
    const QString Beside = Q(Program.Write("bin/" + Name.toStdString(), "%PDF"));
    QCOMPARE(Find(), Beside);
    const QString InHere = Q(Folder->Write(Name.toStdString(), "%PDF"));
    QCOMPARE(Find(), InHere);
  }

  void openDialogStartsEmptyAndLeavesNothingBehind() {
    TWindowDriver Driver;
    Driver.Confirm(0, OneObject);
    // The first Confirm sets the folder in which this dialog opens; the name typed picks three.csv
    // from that same folder.
    const TOpenDialogSeen First = ConfirmByTyping(Driver, 1, "three.csv");
    QCOMPARE(First.Folder, QFileInfo(OneObject).absolutePath());
    QCOMPARE(Driver.Text("lblFileName"), ThreeObjects);
    if (!First.ListShown) qWarning("the completion list never came up: the test shows less");
    // No list is left once the dialog has closed, to take the exposure typed next.
    QTest::qWait(300);
    QCOMPARE(ShownPopups(), 0);
    // The keys reach ediValue, so no list was left to take them.
    Driver.TypeIntoWindow("60");
    QCOMPARE(Driver.Control<QLineEdit>("ediValue")->text(), QString("60"));

    // The next dialog opens in the folder of the file chosen last, its name box empty again.
    const QString Later =
        Q(Folder->Write("later/two.csv", nocturo::test::LedRecording(20, {0, 5, 10})));
    Driver.Confirm(0, Later);
    const TOpenDialogSeen Second = ConfirmByTyping(Driver, 2, "two.csv");
    // The name box is empty even though three.csv was typed into the previous dialog.
    QCOMPARE(Second.NameBox, QString());
    QCOMPARE(Second.Folder, QFileInfo(Later).absolutePath());
    QCOMPARE(Driver.Text("lblFileName"), Later);
    QCOMPARE(Driver.ShownControls(), kAskingLedCount);
    QVERIFY(Driver.Boxes().empty());
  }

  void enterRunsNextWhileNextIsThere_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<QString>("Box");
    QTest::addColumn<QString>("Message");
    QTest::newRow("value box") << 0 << "ediValue" << kNotDecimal;
    QTest::newRow("LED list") << 2 << "cbxNbLED" << kTooFewSignals;
  }
  void enterRunsNextWhileNextIsThere() {
    QFETCH(int, Module);
    QFETCH(QString, Box);
    QFETCH(QString, Message);
    TWindowDriver Driver;
    Driver.Confirm(Module, OneObject);
    // Both inputs are set in every row. Enter in the value box reads "x" for module 0, and Enter
    // in the list runs three LEDs on a one-object file.
    Driver.TypeValue("x");
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
    QTest::keyClick(Driver.Control(Box), Qt::Key_Return);
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Text, Message);
  }

  void enterAfterTheReportRunsNothing() {
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    Driver.TypeValue("40");
    // Return in the value box runs Next while Next is shown.
    QTest::keyClick(Driver.Control("ediValue"), Qt::Key_Return);
    QVERIFY(Driver.Boxes().empty());
    QVERIFY(Driver.Control("mmoResults")->isVisible());
    // Next has gone; the value box stays, and Enter in it no longer reads it.
    Driver.TypeValue("x");
    QTest::keyClick(Driver.Control("ediValue"), Qt::Key_Return);
    QVERIFY(Driver.Boxes().empty());
  }

  void reportCanBeSelectedAndCopiedButNotEdited() {
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    auto* Memo = Driver.Control<QPlainTextEdit>("mmoResults");
    const QString Report = Memo->toPlainText();
    QVERIFY(Report.startsWith("RESULTS\n"));
    QTest::mouseClick(Memo->viewport(), Qt::LeftButton);
    QCOMPARE(Driver.Window().focusWidget(), Memo);
    // A typed key, Delete and Backspace must all leave the report as it was.
    Driver.TypeIntoWindow("x");
    QTest::keyClick(Memo, Qt::Key_Delete);
    QTest::keyClick(Memo, Qt::Key_Backspace);
    QCOMPARE(Memo->toPlainText(), Report);
    // The clipboard is cleared first, so the comparison cannot pass on text left from before.
    QApplication::clipboard()->clear();
    QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), Report);
  }

  void longFileNameIsCutInTheMiddle() {
    // Three 80-character folders make a path far wider than the label can show.
    const std::string Deep = std::string(80, 'a') + "/" + std::string(80, 'b') + "/" +
                             std::string(80, 'c') + "/last-folder/recording.csv";
    const QString Long = Q(Folder->Write(Deep, nocturo::test::SteadyStarExport(20)));
    TWindowDriver Driver;
    Driver.Confirm(0, Long);
    QCOMPARE(Driver.ShownControls(), kAskingNumber);
    auto* Label = Driver.Control<QLabel>("lblFileName");
    QCOMPARE(Label->toolTip(), Long);
    QVERIFY(Label->text().size() < Long.size());
    QVERIFY(Label->text().startsWith(Long.left(10)));
    QVERIFY(Label->text().endsWith("/recording.csv"));
    QVERIFY(Label->text().contains(QChar(0x2026)));
    // The shortened label must end within the memo's right edge, 62 + 900 - 1 = 961 at the design
    // density.
    QVERIFY(Label->geometry().right() <= Driver.Control("mmoResults")->geometry().right());
    // A short path is shown whole.
    Driver.Confirm(0, OneObject);
    QCOMPARE(Label->text(), OneObject);
    QCOMPARE(Label->toolTip(), OneObject);
  }

  void documentWithoutAnApplicationIsNamedInABox_data() {
    QTest::addColumn<QString>("Button");
    QTest::newRow("help") << "btnHelp";
    QTest::newRow("results file") << "btnOpenResultsFile";
  }
  void documentWithoutAnApplicationIsNamedInABox() {
    QFETCH(QString, Button);
    const QString Guide = Q(Folder->Write("CheckTimeStamps_Help_en.pdf", "%PDF-1.4\n"));
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    const QString Document =
        Button == "btnHelp" ? Guide : Q(Driver.Window().SharedState().ResultsFileName);
    QVERIFY(!Document.isEmpty());
    // With opening turned off, the attempt is still recorded in OpenedDocuments, and the window
    // reports it in a box.
    TDialogs::SetDocumentsOpen(false);
    QVERIFY(Driver.Click(Button));
    QCOMPARE(TDialogs::OpenedDocuments(), QStringList{Document});
    ExpectOneBox(Driver, "No application could open the document\n" + Document,
                 "Cannot open the document", QMessageBox::Warning);
    // With an application for it the document opens without a word.
    TDialogs::SetDocumentsOpen(true);
    QVERIFY(Driver.Click(Button));
    // The second attempt is recorded as well, and the box count stays at one.
    QCOMPARE(TDialogs::OpenedDocuments().size(), 2);
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
  }

  void keyboardWalksTheReportInScreenOrder() {
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    nocturo::TfMain& Window = Driver.Window();
    Driver.Control("mmoResults")->setFocus();
    QWidget* Exit = Driver.Control("btnExit");
    // The button is pictured before it takes focus, so the later picture can show that focus is
    // drawn.
    const QImage Unfocused = Exit->grab().toImage();
    QStringList Walk;
    // Only shown controls are visited, and of the radio buttons only the checked one, module 1.
    // Seven Tabs from the memo come round to it again.
    for (int Step = 0; Step < 7; ++Step) Walk.append(TabFrom(Window));
    QCOMPARE(Walk, QStringList({"btnOpenResultsFile", "btnShowChart", "btnExit", "btnHelp",
                                "rgSelectModuleItem1", "ediValue", "mmoResults"}));
    // Enter presses the button that has the keyboard, which shows that it has it.
    QCOMPARE(TabFrom(Window), QString("btnOpenResultsFile"));
    QTest::keyClick(Window.focusWidget(), Qt::Key_Return);
    QCOMPARE(TDialogs::OpenedDocuments(), QStringList{Q(Window.SharedState().ResultsFileName)});
    // This Tab lands on Show Chart without pressing it, so the next one reaches EXIT.
    TabFrom(Window);
    QCOMPARE(TabFrom(Window), QString("btnExit"));
    QVERIFY(Exit->grab().toImage() != Unfocused);
    QTest::keyClick(Exit, Qt::Key_Return);
    QVERIFY(!Window.isVisible());
  }

  // One chart window per report: Show Chart brings it back to the front while it is open.
  void showChartKeepsOneWindowPerReport() {
    TWindowDriver Driver;
    Driver.Confirm(1, OneObject);
    Driver.TypeValue("40");
    QVERIFY(Driver.Click("btnNext"));
    // Three clicks in a row still leave a single chart window.
    for (int Click = 0; Click < 3; ++Click) QVERIFY(Driver.Click("btnShowChart"));
    QCOMPARE(ShownCharts().size(), 1);
    QPointer<nocturo::charts::TChartWindow> Chart = ShownCharts().first();
    Chart->showMinimized();
    QVERIFY(Driver.Click("btnShowChart"));
    QCOMPARE(ShownCharts(), QList<nocturo::charts::TChartWindow*>{Chart});
    QVERIFY(!Chart->isMinimized());
    // Once closed, the next click opens it anew.
    Chart->close();
    // The chart must be deleted once closed. QTRY_VERIFY keeps running the event loop until the
    // QPointer turns null.
    QTRY_VERIFY(!Chart);
    QVERIFY(Driver.Click("btnShowChart"));
    QCOMPARE(ShownCharts().size(), 1);
    QVERIFY(Driver.Boxes().empty());
  }

  void exitEndsTheProgram() {
    TWindowDriver Driver;
    // The results layout is shown without any run, so EXIT is checked on its own.
    Driver.Window().ShowResultsLayout();
    QVERIFY(Driver.Click("btnExit"));
    QVERIFY(!Driver.Window().isVisible());
  }
};

// Each slot gets its own driver and its own temporary folder through init, so no state carries
// over between tests.
QTEST_MAIN(TWorkflowTest)
#include "workflow_test.moc"
