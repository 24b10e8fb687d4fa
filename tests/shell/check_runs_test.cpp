// Whole runs of each check from the window: the report in the memo and the results file are what
// nocturo-cli gives for the same file, since both drive the same core.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "common/parsers.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

using nocturo::TDialogs;
using nocturo::test::ReadWholeFile;
using nocturo::test::Shown;
using nocturo::test::TTempFolder;
using nocturo::test::TWindowDriver;
using nocturo::test::TWorkingDirectory;

namespace {

QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}

nocturo::test::TCliRun RunCli(const std::vector<std::string>& Arguments) {
  return nocturo::test::RunCli(Arguments, nocturo::ThousandSeparatorFromLocale());
}

// The check ran, or the session's check is not in yet and the run is skipped.
#define SKIP_IF_CHECK_MISSING(Driver)                                   \
  do {                                                                  \
    if (!(Driver).Boxes().empty() &&                                    \
        (Driver).Boxes().back().Text.endsWith("is not available yet.")) \
      QSKIP("the check is not in yet");                                 \
  } while (false)

const QStringList kReportNoNewRun = Shown({"lblFileName", "lblInfoEdit1", "ediValue", "mmoResults",
                                           "btnExit", "btnOpenResultsFile", "btnShowChart"},
                                          {"btnConfirm"});
// An occulted-signal report also offers its detectability.
const QStringList kOccultedReport =
    Shown({"lblFileName", "lblInfoEdit1", "ediValue", "mmoResults", "btnExit", "btnOpenResultsFile",
           "btnShowChart", "btnDetectability"},
          {"btnConfirm"});
const QStringList kReportNewRunPossible =
    Shown({"lblFileName", "lblInfoEdit1", "mmoResults", "btnExit", "cbxNbLED", "btnOpenResultsFile",
           "btnShowChart"});

}  // namespace

class TCheckRunsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TTempFolder> Folder;
  std::unique_ptr<TWorkingDirectory> Here;
  QString RealExport;

  QString Memo(const TWindowDriver& Driver) const {
    return Driver.Control<QPlainTextEdit>("mmoResults")->toPlainText();
  }

  // Open Results File hands this file to the desktop.
  QString OpenedResultsFile(TWindowDriver& Driver) {
    const qsizetype Before = TDialogs::OpenedDocuments().size();
    if (!Driver.Click("btnOpenResultsFile")) return {};
    if (TDialogs::OpenedDocuments().size() == Before) return {};
    return TDialogs::OpenedDocuments().last();
  }

 private slots:
  void init() {
    Folder = std::make_unique<TTempFolder>();
    Here = std::make_unique<TWorkingDirectory>(Folder->Path());
    RealExport = Q(Folder->Write("real.csv",
                                 ReadWholeFile(nocturo::test::TestDataPath(
                                     "20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"))));
  }
  void cleanup() {
    Here.reset();
    Folder.reset();
  }

  void occultedSignalOnARealExport() {
    TWindowDriver Driver;
    Driver.Confirm(0, RealExport);
    Driver.TypeValue("0.8");
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), kOccultedReport);
    QCOMPARE(Driver.Control("mmoResults")->y(), 450);
    QCOMPARE(Driver.Control("btnExit")->y(), 942);

    const QString Results = Q((Folder->Path() / "_CheckOccultSignal_Results.csv").string());
    QCOMPARE(OpenedResultsFile(Driver), Results);
    const std::string Written = ReadWholeFile(Results.toStdString());
    QVERIFY(Written.starts_with("Filename,MagDrop,Nb Frames,"));

    // The runner appends the same row to the same file and prints the same report.
    const nocturo::test::TCliRun Cli =
        RunCli({"occulted-signal", "--mag-drop", "0.8", RealExport.toStdString()});
    QCOMPARE(Cli.Exit, 0);
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    const std::string Row = Written.substr(Written.find("\r\n") + 2);
    QCOMPARE(Q(ReadWholeFile(Results.toStdString())), Q(Written + Row));

    QVERIFY(Driver.Click("btnExit"));
    QVERIFY(!Driver.Window().isVisible());
  }

  void occultedSignalWithAnomaliesWritesNoResultsFile() {
    std::string Export = nocturo::test::SteadyStarExport(30);
    Export.insert(Export.find("\n5,[") + 1, "5,[20:00:00.160],abc,1000\n");
    const QString File = Q(Folder->Write("anomalies.csv", Export));
    TWindowDriver Driver;
    Driver.Confirm(0, File);
    Driver.TypeValue("1");
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QCOMPARE(Driver.ShownControls(), kOccultedReport);
    QCOMPARE(Memo(Driver) + "\n",
             Q(RunCli({"occulted-signal", "--mag-drop", "1", File.toStdString()}).Out));
    // No results file from this run: Open Results File is off and says why.
    QVERIFY(!Driver.Control("btnOpenResultsFile")->isEnabled());
    QCOMPARE(Driver.Control("btnOpenResultsFile")->toolTip(),
             QString("No results file: the recording has signal anomalies, listed in the report."));
    QCOMPARE(OpenedResultsFile(Driver), QString());
  }

  // In the way of every file the run writes: a folder of the same name.
  void unwritableFilesAreNamedAndExitStays() {
    const std::filesystem::path SideFile = Folder->Path() / "Contenu_tSmB.txt";
    const std::filesystem::path Results = Folder->Path() / "_CheckOccultSignal_Results.csv";
    std::filesystem::create_directory(Results);
    {
      TWindowDriver Driver;
      Driver.Confirm(0, RealExport);
      Driver.TypeValue("0.8");
      QVERIFY(Driver.Click("btnNext"));
      SKIP_IF_CHECK_MISSING(Driver);
      // The user gives up at once; the message keeps its wording and names the file last.
      QCOMPARE(Driver.Boxes().size(), std::size_t{1});
      QVERIFY(Driver.Boxes()[0].Text.startsWith("Append\nFile handling error occurred. Details: "));
      QVERIFY(Driver.Boxes()[0].Text.endsWith("\n" + Q(Results.string())));
      QCOMPARE(Driver.ShownControls(), kOccultedReport);
      QVERIFY(!Driver.Control("btnOpenResultsFile")->isEnabled());
      QCOMPARE(Driver.Control("btnOpenResultsFile")->toolTip(),
               QString("No results file: it could not be written (see the end of the report)."));
    }
    // The first run wrote the side file.
    std::filesystem::remove(SideFile);
    std::filesystem::create_directory(SideFile);
    TWindowDriver Driver;
    Driver.Confirm(0, RealExport);
    Driver.TypeValue("0.8");
    QVERIFY(Driver.Click("btnNext"));
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Caption, QString("Error"));
    const QStringList Lines = Driver.Boxes()[0].Text.split('\n');
    QCOMPARE(Lines.size(), 2);
    QVERIFY(Lines[0].startsWith("Cannot write the file \"Contenu_tSmB.txt\": "));
    QCOMPARE(Lines[1], Q(SideFile.string()));
    // No report, no Confirm and no Next: EXIT is the way out.
    QCOMPARE(Driver.ShownControls(),
             Shown({"lblFileName", "lblInfoEdit1", "ediValue", "btnExit"}, {"btnConfirm"}));
    QVERIFY(Driver.Click("btnExit"));
    QVERIFY(!Driver.Window().isVisible());
  }

  void timestampsOnARealExport() {
    TWindowDriver Driver;
    Driver.Confirm(1, RealExport);
    Driver.TypeValue("60");
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), kReportNoNewRun);

    const QString Results = OpenedResultsFile(Driver);
    QVERIFY(Results.startsWith(Q(Folder->Path().string()) + "/real_CTS0.9.9.0_Jitter="));
    QVERIFY(Memo(Driver).contains(Results));
    const std::string Written = ReadWholeFile(Results.toStdString());

    const nocturo::test::TCliRun Cli =
        RunCli({"timestamps", "--exposure", "60", RealExport.toStdString()});
    QCOMPARE(Cli.Exit, 0);
    QCOMPARE(Q(Cli.Err), QString());
    QVERIFY(!Driver.Window().findChild<QLabel*>("lblWarning")->isVisible());
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    QCOMPARE(Q(ReadWholeFile(Results.toStdString())), Q(Written));
  }

  // A mistyped exposure: the report stays the runner's, the warning stands under it, wholly on
  // the window between the report and the buttons, and goes with the next confirm.
  void exposureFarFromTheIntervalsIsWarnedUnderTheReport() {
    TWindowDriver Driver;
    Driver.Confirm(1, RealExport);
    Driver.TypeValue("400");
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QVERIFY(Driver.Boxes().empty());
    const nocturo::test::TCliRun Cli =
        RunCli({"timestamps", "--exposure", "400", RealExport.toStdString()});
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    QVERIFY(Cli.Err.starts_with("Warning\nThe frame intervals are about "));
    auto* Warning = Driver.Window().findChild<QLabel*>("lblWarning");
    QVERIFY(Warning && Warning->isVisible());
    QCOMPARE(Warning->toolTip() + "\n", Q(Cli.Err.substr(Cli.Err.find('\n') + 1)));
    QCOMPARE(Warning->text(), Warning->toolTip());  // it fits
    QVERIFY(Warning->geometry().top() > Driver.Control("mmoResults")->geometry().bottom());
    QVERIFY(Warning->geometry().bottom() < Driver.Control("btnExit")->geometry().top());
  }

  void acquisitionDelayOnAGeneratedRecording_data() {
    QTest::addColumn<int>("Item");
    QTest::addColumn<std::vector<int>>("Delays");
    QTest::newRow("1 LED, one object") << 0 << std::vector<int>{12};
    QTest::newRow("3 LEDs, three objects") << 1 << std::vector<int>{8, 12, 16};
  }
  void acquisitionDelayOnAGeneratedRecording() {
    QFETCH(int, Item);
    QFETCH(std::vector<int>, Delays);
    const QString File = Q(Folder->Write("rec.csv", nocturo::test::LedRecording(2500, Delays)));
    TWindowDriver Driver;
    Driver.Confirm(2, File);
    Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(Item);
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QVERIFY(Driver.Boxes().empty());
    QCOMPARE(Driver.ShownControls(), kReportNewRunPossible);
    QCOMPARE(Driver.Control("mmoResults")->y(), 450);
    QCOMPARE(Driver.Control("btnOpenResultsFile")->y(), 942);
    QVERIFY(Memo(Driver).startsWith("Results Acquisition Delay\n"));

    const QString Results = Q((Folder->Path() / "rec_AQD0.9.9.0_Results.csv").string());
    QCOMPARE(OpenedResultsFile(Driver), Results);
    const std::string Written = ReadWholeFile(Results.toStdString());
    const nocturo::test::TCliRun Cli =
        RunCli({"acquisition-delay", "--leds", Item == 0 ? "1" : "3", File.toStdString()});
    QCOMPARE(Cli.Exit, 0);
    QCOMPARE(Memo(Driver) + "\n", Q(Cli.Out));
    QCOMPARE(Q(ReadWholeFile(Results.toStdString())), Q(Written));

    // Confirm stays: another check can follow in the same program run. A cancelled dialog
    // leaves the report; a chosen file takes it away, with every button it brought, until the
    // next report is there.
    Driver.Confirm(1, QString());
    QCOMPARE(Driver.ShownControls(), kReportNewRunPossible);
    Driver.Confirm(1, RealExport);
    QCOMPARE(Driver.ShownControls(),
             Shown({"lblFileName", "lblInfoEdit1", "ediValue", "lblInfoEdit2", "btnNext"}));
    for (const QPushButton* Button : Driver.Window().findChildren<QPushButton*>())
      QVERIFY2(!Button->isVisible() ||
                   QStringList({"btnConfirm", "btnNext", "btnHelp"}).contains(Button->objectName()),
               qPrintable(Button->objectName()));
    // The memo stands over the place of Next; the button must still take the click.
    QWidget* Next = Driver.Control("btnNext");
    QCOMPARE(Driver.Window().childAt(Next->geometry().center()), Next);
    Driver.TypeValue("60");
    QVERIFY(Driver.Click("btnNext"));
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.ShownControls(), kReportNoNewRun);
    QVERIFY(Memo(Driver).startsWith("RESULTS\nStatistics of differences between timestamps."));
  }

  void refusedRecordingEndsTheProgram() {
    // The real export is 60 ms a frame: not a recording the delay can be measured on.
    TWindowDriver Driver;
    Driver.Confirm(2, RealExport);
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QCOMPARE(Driver.Boxes().size(), std::size_t{1});
    QCOMPARE(Driver.Boxes()[0].Caption, QString("Video problems"));
    QCOMPARE(Driver.Boxes()[0].Icon, QMessageBox::Critical);
    QVERIFY(!Driver.Window().isVisible());
    QVERIFY(!Driver.Control("mmoResults")->isVisibleTo(&Driver.Window()));
  }

  void retryAndCancelReachTheResultsWriter() {
    // A folder stands where the results file should go: every save fails.
    const QString File = Q(Folder->Write("rec.csv", nocturo::test::LedRecording(2500, {12})));
    const std::filesystem::path Blocker = Folder->Path() / "rec_AQD0.9.9.0_Results.csv";
    std::filesystem::create_directory(Blocker);
    TWindowDriver Driver;
    Driver.Confirm(2, File);
    TDialogs::SetNextAnswer(QMessageBox::Retry);
    TDialogs::SetNextAnswer(QMessageBox::Cancel);
    QVERIFY(Driver.Click("btnNext"));
    SKIP_IF_CHECK_MISSING(Driver);
    QCOMPARE(Driver.Boxes().size(), std::size_t{2});
    for (const TDialogs::TShownBox& Asked : Driver.Boxes()) {
      QCOMPARE(Asked.Buttons, QMessageBox::Retry | QMessageBox::Cancel);
      QVERIFY(Asked.Text.endsWith("\n" + Q(Blocker.string())));
    }
    QCOMPARE(Driver.ShownControls(), kReportNewRunPossible);
    QVERIFY(Memo(Driver).contains("Results NOT saved"));
    QVERIFY(!Driver.Control("btnOpenResultsFile")->isEnabled());
    QCOMPARE(OpenedResultsFile(Driver), QString());

    // The next report that wrote its file opens it again.
    const QString Next = Q(Folder->Write("next.csv", nocturo::test::LedRecording(2500, {12})));
    Driver.Confirm(2, Next);
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Control("btnOpenResultsFile")->isEnabled());
    QCOMPARE(Driver.Control("btnOpenResultsFile")->toolTip(), QString());
    QCOMPARE(OpenedResultsFile(Driver),
             Q((Folder->Path() / "next_AQD0.9.9.0_Results.csv").string()));
  }
};

QTEST_MAIN(TCheckRunsTest)
#include "check_runs_test.moc"
