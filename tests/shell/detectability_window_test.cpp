// The detectability run from the window: the settings dialog, the run on a thread of its own with
// its progress and Cancel, and the report's window, on a 1366 × 768 laptop screen at 96 dpi
// (small_screen.json).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "checks/detectability/detectability_check.h"
#include "common/header_scan.h"
#include "common/number_forms.h"
#include "shell/detectability_session.h"
#include "shell/dialogs.h"
#include "tests/shell/tangra_files.h"
#include "tests/support/test_support.h"

using nocturo::TDetectabilityDialog;
using nocturo::TDetectabilitySession;
using nocturo::TDetectabilityWindow;
using nocturo::TDetSettings;
using nocturo::TDialogs;
using nocturo::test::TTempFolder;

namespace {

// A recording as the window holds it after a Check Occulted Signal report on it.
struct TRecording {
  TTempFolder Folder;
  nocturo::TNocturoState State;
  std::filesystem::path ResultsFile;

  // Frames sets the light curve's length: the tests use 600 for runs that end within their
  // timeouts, and 30000 with the maximum trials for runs long enough to watch the progress and to
  // cancel.
  explicit TRecording(int Frames) {
    State.CsvFileName = Folder.Write("night.csv", nocturo::test::SteadyStarExport(Frames));
    nocturo::ApplyConfirmSettings(State);
    State.HeaderOk = nocturo::CheckTangraHeader(State);
    // The settings dialog's magnitude-drop box starts from this value, and SettingsWithTrials
    // types the same 0.8 so a run without the dialog matches it.
    State.MagDrop = 0.8;
    // The path a finished run writes its results to; tests check that it does not exist to show
    // that a refused or cancelled run wrote nothing.
    ResultsFile = nocturo::DetResultsFileName(State.CsvFileName, nocturo::kVersionText);
  }
};

// Settings as the dialog would hand them to Session.Run, so a run can start without the dialog;
// every request field but the duration and the trials keeps its default.
TDetSettings SettingsWithTrials(std::size_t Trials) {
  TDetSettings Settings;
  Settings.MagDropText = "0.8";
  Settings.Request.PredictedSeconds = 0.4;
  Settings.Request.Trials = Trials;
  return Settings;
}

// Matches the button's visible text exactly and returns the first match in findChildren order, or
// nullptr when no button has that text.
QPushButton* DialogButton(QWidget& Dialog, const QString& Text) {
  for (QPushButton* Button : Dialog.findChildren<QPushButton*>())
    if (Button->text() == Text) return Button;
  return nullptr;
}

// The primary screen's available geometry leaves out the areas the desktop reserves, such as a
// taskbar, so it is the room a window may really take.
QRect FreeArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// Wholly on the screen, the frame included, and at least 40 px shorter than its free area.
void ExpectFitted(const QWidget& Window) {
  const QRect Free = FreeArea();
  // The frame geometry includes the title bar and borders, so a window whose client area fits
  // could still fail this check.
  const QRect Frame = Window.frameGeometry();
  // On failure the frame's position and size are printed, to show how far off the screen the
  // window went.
  QVERIFY2(Free.contains(Frame), qPrintable(QString("%1,%2 %3x%4")
                                                .arg(Frame.x())
                                                .arg(Frame.y())
                                                .arg(Frame.width())
                                                .arg(Frame.height())));
  QVERIFY(Window.height() <= Free.height() - 40);
}

}  // namespace

class TDetectabilityWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // From here on, message boxes are collected for TDialogs::ShownBoxes, so tests read their
    // caption, text and icon without a user to dismiss them.
    TDialogs::Intercept();
    // Without this, closing a report window with Esc or Ctrl+W could end the application and with
    // it the rest of the test run.
    QApplication::setQuitOnLastWindowClosed(false);
    // The window sizes checked later, including the chart window's height against FreeArea, hold
    // only on this screen size.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
  }
  // Clears the collected boxes before each test, so the box counts every test checks start from
  // zero.
  void init() { TDialogs::Reset(); }

  // Each row sets one box to a text the dialog's own parsing refuses and gives the exact message
  // expected for it.
  void dialogRefusesWhatTheRunnerRefuses_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Told");
    // An empty duration gets its own message, different from the one for a number that is not
    // positive or not written with '.'.
    QTest::newRow("no duration") << "ediDuration"
                                 << ""
                                 << "Predicted duration (s): takes the predicted duration of the "
                                    "event in seconds (e.g. 1.2)";
    QTest::newRow("duration not above 0")
        << "ediDuration"
        << "0"
        << "Predicted duration (s): takes a duration in seconds, a positive decimal number with "
           "'.' (e.g. 1.2)";
    // A decimal comma is refused like any other malformed number: only '.' is accepted as the
    // separator.
    QTest::newRow("decimal comma") << "ediDuration"
                                   << "1,2"
                                   << "Predicted duration (s): takes a duration in seconds, a "
                                      "positive decimal number with '.' (e.g. 1.2)";
    QTest::newRow("magnitude drop")
        << "ediMagDrop"
        << "0.8 mag"
        << "Magnitude drop: The value entered is not a valid decimal number.";
    // FIRST must not exceed LAST, so a range written backwards is refused even though both numbers
    // parse.
    QTest::newRow("baseline backwards")
        << "ediBaseline"
        << "2500-100"
        << "Baseline frames: takes FIRST-LAST, the frame numbers of the baseline's first and last "
           "frames (e.g. 100-2500), or several such ranges separated by ',' (e.g. 2-155,172-240)";
    // Every range in a comma-separated list needs both ends; a bare frame number after the comma
    // is refused.
    QTest::newRow("second range without its end")
        << "ediBaseline"
        << "1-250,300"
        << "Baseline frames: takes FIRST-LAST, the frame numbers of the baseline's first and last "
           "frames (e.g. 100-2500), or several such ranges separated by ',' (e.g. 2-155,172-240)";
    // The accepted rate lies above 0 and at most 0.5, so 0.5 itself passes and 0.6 is refused.
    QTest::newRow("false alarm above 0.5")
        << "ediFalseAlarm"
        << "0.6"
        << "False-alarm rate: takes a false-alarm rate above 0 and at most 0.5 (e.g. 0.003)";
    QTest::newRow("no trials") << "ediTrials"
                               << "0"
                               << "Trials: takes a whole number of trials from 1 to 500000 "
                                  "(e.g. 50000)";
    // The seed box takes the full range of an unsigned 64-bit number, so a minus sign is refused.
    QTest::newRow("negative seed") << "ediSeed"
                                   << "-1"
                                   << "Seed: takes a whole number from 0 to 18446744073709551615";
  }
  void dialogRefusesWhatTheRunnerRefuses() {
    QFETCH(QString, Field);
    QFETCH(QString, Text);
    QFETCH(QString, Told);
    nocturo::TNocturoState State;
    State.MagDrop = 0.8;
    TDetectabilityDialog Dialog(State);
    Dialog.show();
    // A valid duration goes in first so that only the row's box is at fault; in the no-duration
    // row the row's empty text then overwrites it.
    Dialog.findChild<QLineEdit*>("ediDuration")->setText("1.2");
    Dialog.findChild<QLineEdit*>(Field)->setText(Text);
    DialogButton(Dialog, "Run")->click();
    QCOMPARE(TDialogs::ShownBoxes().size(), std::size_t{1});
    QCOMPARE(TDialogs::ShownBoxes().front().Text, Told);
    // The dialog stays open on the refused text.
    QVERIFY(Dialog.isVisible());
    // result() still holds QDialog's initial Rejected value, since the refused Run never accepted
    // the dialog.
    QCOMPARE(Dialog.result(), int(QDialog::Rejected));
  }

  // The boxes start with the defaults, and the duration alone gives the runner's request.
  void dialogStartsWithTheDefaults() {
    TRecording Recording(600);
    nocturo::TNocturoState& State = Recording.State;
    // A drop unlike TRecording's 0.8 shows that the box takes the state's value rather than a
    // fixed text.
    State.MagDrop = 1.25;
    TDetectabilityDialog Dialog(State);
    const auto Text = [&Dialog](const char* Name) {
      return Dialog.findChild<QLineEdit*>(Name)->text();
    };
    QCOMPARE(Text("ediMagDrop"), QStringLiteral("1.25"));
    QVERIFY(Text("ediBaseline").isEmpty());
    QCOMPARE(Text("ediFalseAlarm"), QStringLiteral("0.003"));
    QCOMPARE(Text("ediTrials"), QStringLiteral("50000"));
    QCOMPARE(Text("ediSeed"),
             QString::fromStdString(nocturo::DecimalText(nocturo::kDetDefaultSeed)));
    // The spaces around the number are dropped before it is parsed, since the request comes out as
    // exactly 1.2.
    Dialog.findChild<QLineEdit*>("ediDuration")->setText(" 1.2 ");
    Dialog.accept();
    QCOMPARE(Dialog.result(), int(QDialog::Accepted));
    QVERIFY(TDialogs::ShownBoxes().empty());
    QCOMPARE(Dialog.Settings().MagDropText, std::string("1.25"));
    const nocturo::TDetRequest& Request = Dialog.Settings().Request;
    QCOMPARE(Request.PredictedSeconds, 1.2);
    QVERIFY(Request.Baseline.empty());
    // The boxes left as they opened give the same values as the library's default constants, so
    // the shown texts and the defaults agree.
    QCOMPARE(Request.FalseAlarm, nocturo::kDetDefaultFalseAlarm);
    QCOMPARE(Request.Trials, nocturo::kDetDefaultTrials);
    QCOMPARE(Request.Seed, nocturo::kDetDefaultSeed);
  }

  // A baseline of two ranges goes from the dialog to the run, whose report lists them.
  void dialogTakesSeveralRanges() {
    TRecording Recording(600);
    QWidget Window;
    Window.show();
    TDetectabilitySession Session;
    Session.Start(&Window, Recording.State);
    TDetectabilityDialog* Dialog = Session.SettingsDialog();
    QVERIFY(Dialog);
    Dialog->findChild<QLineEdit*>("ediDuration")->setText("0.4");
    Dialog->findChild<QLineEdit*>("ediBaseline")->setText("1-250,300-600");
    Dialog->findChild<QLineEdit*>("ediTrials")->setText("2000");
    DialogButton(*Dialog, "Run")->click();
    QVERIFY(TDialogs::ShownBoxes().empty());
    // Running is already true when click() returns: the run goes on its own thread and the test
    // polls for its end below.
    QVERIFY(Session.Running());
    QTRY_VERIFY_WITH_TIMEOUT(!Session.Running(), 60000);
    TDetectabilityWindow* Report = Session.ResultWindow();
    QVERIFY(Report);
    const QString Text = Report->findChild<QPlainTextEdit*>("mmoReport")->toPlainText();
    // The frame count is the sum over both ranges, with their ends included: 250 frames in 1 to
    // 250 plus 301 in 300 to 600 give 551.
    QVERIFY2(Text.contains("\nBaseline frames    : 1 to 250, 300 to 600 (551 frames)\n"),
             qPrintable(Text));
    Report->close();
  }

  // What the run refuses on the report's light curve is refused before the dialog closes: it
  // stays open with what was typed, its box of the refused setting in focus, and nothing runs.
  void dialogStaysOpenOnTheRunsRefusals_data() {
    // Every row passes the dialog's parsing but is refused by the run's checks against this
    // recording's 600 frames.
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Told");
    QTest::newRow("negative drop")
        << "ediMagDrop"
        << "-0.5"
        << "The magnitude drop -0.5 is not a number of magnitudes of 0 or more.";
    // 10-13 holds frames 10, 11, 12 and 13, four frames, below the 20 the message asks for.
    QTest::newRow("baseline of 4 frames")
        << "ediBaseline"
        << "10-13"
        << "The baseline has 4 frame(s): at least 20 are needed to model its noise.";
    QTest::newRow("baseline outside the recording")
        << "ediBaseline"
        << "9000-9100"
        << "The baseline 9000-9100 holds none of the light curve's frames (1 to 600).";
    // 30 s becoming 750 frames puts the export's frame time at 0.04 s; the limit of 599 is one
    // fewer than the curve's 600 frames.
    QTest::newRow("duration longer than the recording")
        << "ediDuration"
        << "30"
        << "The event duration 30 s is 750 frames: it must be at most 599 frames, one fewer than "
           "the 600 frames of the light curve.";
    QTest::newRow("too few trials for the false-alarm rate")
        << "ediTrials"
        << "100"
        << "100 trials are too few for a false-alarm rate of 0.003: at least 334 are needed.";
  }
  void dialogStaysOpenOnTheRunsRefusals() {
    QFETCH(QString, Field);
    QFETCH(QString, Text);
    QFETCH(QString, Told);
    TRecording Recording(600);
    QWidget Window;
    Window.show();
    TDetectabilitySession Session;
    Session.Start(&Window, Recording.State);
    TDetectabilityDialog* Dialog = Session.SettingsDialog();
    QVERIFY(Dialog && Dialog->isVisible());
    Dialog->findChild<QLineEdit*>("ediDuration")->setText("0.4");
    Dialog->findChild<QLineEdit*>(Field)->setText(Text);
    // A snapshot of every box taken before Run, compared afterwards to show that the refusal left
    // all typed texts as they were.
    const QStringList Typed = Dialog->Texts();
    DialogButton(*Dialog, "Run")->click();
    QCOMPARE(TDialogs::ShownBoxes().size(), std::size_t{1});
    QCOMPARE(TDialogs::ShownBoxes()[0].Text, Told);
    QCOMPARE(TDialogs::ShownBoxes()[0].Icon, QMessageBox::Warning);
    // Running being false and the results file missing below show that the refusal came before any
    // work started.
    QVERIFY(!Session.Running());
    QCOMPARE(Session.SettingsDialog(), Dialog);
    QVERIFY(Dialog->isVisible());
    QCOMPARE(Dialog->Texts(), Typed);
    QCOMPARE(Dialog->focusWidget(), Dialog->findChild<QLineEdit*>(Field));
    QVERIFY(!std::filesystem::exists(Recording.ResultsFile));
  }

  // The dialog opens again with the texts it was left with, cancelled or run, while the program
  // runs; another report's magnitude drop replaces the one typed for the earlier report.
  void dialogOpensAgainWithItsTexts() {
    TRecording Recording(600);
    QWidget Window;
    Window.show();
    TDetectabilitySession Session;
    Session.Start(&Window, Recording.State);
    // The texts in the order Texts and SetTexts use; index 1 is the magnitude drop, as the Later
    // list at the end shows.
    const QStringList Typed = {"0.4", "0.9", "1-300", "0.01", "2000", "7"};
    Session.SettingsDialog()->SetTexts(Typed);
    Session.SettingsDialog()->reject();
    // Polled, since the session lets go of the rejected dialog only as events are processed.
    QTRY_VERIFY(!Session.SettingsDialog());
    Session.Start(&Window, Recording.State);
    QCOMPARE(Session.SettingsDialog()->Texts(), Typed);
    DialogButton(*Session.SettingsDialog(), "Run")->click();
    QVERIFY(Session.Running());
    QTRY_VERIFY_WITH_TIMEOUT(!Session.Running(), 60000);
    // Closed only if the run opened one; this test checks the dialog's texts, not the run's
    // outcome.
    if (Session.ResultWindow()) Session.ResultWindow()->close();
    Session.Start(&Window, Recording.State);
    QCOMPARE(Session.SettingsDialog()->Texts(), Typed);
    Session.SettingsDialog()->reject();
    QTRY_VERIFY(!Session.SettingsDialog());
    Recording.State.MagDrop = 1.5;
    // The state now carries another report's drop, so only the drop box changes and the other five
    // texts stay as typed.
    Session.Start(&Window, Recording.State);
    QStringList Later = Typed;
    Later[1] = "1.5";
    QCOMPARE(Session.SettingsDialog()->Texts(), Later);
  }

  // While the run goes on the window is moved, resized and clicked; the progress moves; a second
  // Start brings the progress back instead of asking again.
  void runUnderWayLeavesTheWindowUsable() {
    // The most trials on a long recording: minutes of work.
    TRecording Recording(30000);
    QWidget Window;
    QPushButton Other("Other", &Window);
    int Clicks = 0;
    connect(&Other, &QPushButton::clicked, [&Clicks] { ++Clicks; });
    Window.show();
    TDetectabilitySession Session;
    // Run starts straight from settings, with no dialog, using the maximum number of trials on
    // 30000 frames.
    Session.Run(&Window, Recording.State, SettingsWithTrials(nocturo::kDetMaxTrials));
    QVERIFY(Session.Running());
    QProgressDialog* Progress = Session.Progress();
    QVERIFY(Progress && Progress->isVisible());
    // Early records the progress after the first step, so the later check shows it kept moving
    // during the window's handling.
    QTRY_VERIFY_WITH_TIMEOUT(Progress->value() > 0, 60000);
    const int Early = Progress->value();

    Window.move(40, 30);
    Window.resize(700, 500);
    QTest::mouseClick(&Other, Qt::LeftButton);
    // The progress rising after the move, resize and click shows that the run goes on while the
    // main thread serves the window.
    QTRY_VERIFY_WITH_TIMEOUT(Progress->value() > Early, 60000);
    QVERIFY(Session.Running());
    // One counted click and the kept position and size show that the window answered input while
    // the run was under way.
    QCOMPARE(Clicks, 1);
    QCOMPARE(Window.pos(), QPoint(40, 30));
    QCOMPARE(Window.size(), QSize(700, 500));

    // The progress dialog is hidden by hand so that the second Start is seen to bring back the
    // same dialog.
    Progress->hide();
    Session.Start(&Window, Recording.State);
    QVERIFY(Progress->isVisible());
    QCOMPARE(Session.Progress(), Progress);
    // A Start during a run opens no settings dialog, either through the session or as a child of
    // the window.
    QVERIFY(!Session.SettingsDialog());
    QVERIFY(Window.findChildren<TDetectabilityDialog*>().isEmpty());
  }

  void cancelStopsTheRunAndWritesNothing() {
    TRecording Recording(30000);
    QWidget Window;
    TDetectabilitySession Session;
    Session.Run(&Window, Recording.State, SettingsWithTrials(nocturo::kDetMaxTrials));
    QTRY_VERIFY_WITH_TIMEOUT(Session.Progress()->value() > 0, 60000);
    QElapsedTimer Clock;
    Clock.start();
    // Cancel is pressed only once the progress has moved, so the run is stopped in the middle of
    // its work and not before it starts.
    DialogButton(*Session.Progress(), "Cancel")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Session.Running(), 5000);
    // The 5 s poll only bounds the wait; this check asks that the run stop within half a second of
    // the click.
    QVERIFY2(Clock.elapsed() < 500, qPrintable(QString::number(Clock.elapsed())));
    QVERIFY(!Session.Progress());
    // A cancelled run leaves no results file, no message box and no report window.
    QVERIFY(!std::filesystem::exists(Recording.ResultsFile));
    QVERIFY(TDialogs::ShownBoxes().empty());
    QVERIFY(!Session.ResultWindow());
  }

  // From the dialog to the report's window: fitted to the screen, with the results file written;
  // Esc and Ctrl+W close it.
  void finishedRunOpensItsWindow_data() {
    // The two rows try both close keys, one on a window without a chart and one on a window with a
    // chart.
    QTest::addColumn<bool>("Chart");
    QTest::addColumn<QKeySequence>("CloseKey");
    QTest::newRow("report alone, Esc") << false << QKeySequence(Qt::Key_Escape);
    QTest::newRow("with a chart, Ctrl+W") << true << QKeySequence(Qt::CTRL | Qt::Key_W);
  }
  void finishedRunOpensItsWindow() {
    QFETCH(bool, Chart);
    QFETCH(QKeySequence, CloseKey);
    TRecording Recording(600);
    QWidget Window;
    Window.show();
    TDetectabilitySession Session;
    if (Chart)
      Session.SetChartHooks(
          {[](const nocturo::TDetFigure&, QWidget* Parent) { return new QWidget(Parent); }, {}});
    Session.Start(&Window, Recording.State);
    TDetectabilityDialog* Dialog = Session.SettingsDialog();
    QVERIFY(Dialog && Dialog->isVisible());
    Dialog->findChild<QLineEdit*>("ediDuration")->setText("0.4");
    Dialog->findChild<QLineEdit*>("ediTrials")->setText("2000");
    DialogButton(*Dialog, "Run")->click();
    QVERIFY(Session.Running());
    QTRY_VERIFY_WITH_TIMEOUT(!Session.Running(), 60000);
    // On failure the first box's text is printed, which tells why the run was refused.
    QVERIFY2(TDialogs::ShownBoxes().empty(),
             qPrintable(TDialogs::ShownBoxes().empty() ? "" : TDialogs::ShownBoxes()[0].Text));

    TDetectabilityWindow* Report = Session.ResultWindow();
    QVERIFY(Report && Report->isVisible());
    QVERIFY(std::filesystem::exists(Recording.ResultsFile));
    QCOMPARE(Report->findChild<QLineEdit*>("ediResultsFile")->text(),
             QString::fromStdString(Recording.ResultsFile.string()));
    QVERIFY(Report->findChild<QPlainTextEdit*>("mmoReport")->toPlainText().contains("Verdict"));
    // The chart panel exists exactly when a chart hook was given.
    QCOMPARE(Report->findChild<QWidget*>("wgtChart") != nullptr, Chart);
    ExpectFitted(*Report);
    // The chart's wish is wider and taller than the laptop's screen: the window takes what fits.
    if (Chart) QCOMPARE(Report->height(), FreeArea().height() - 48);

    // Shortcuts reach only the active window, so the report is activated before its close key is
    // sent.
    Report->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Report));
    QTest::keySequence(Report, CloseKey);
    // Polled, since the session clears its result window only once the closing has been handled.
    QTRY_VERIFY(!Session.ResultWindow());
  }

  void refusedRunShowsItsFailure() {
    TRecording Recording(600);
    QWidget Window;
    TDetectabilitySession Session;
    TDetSettings Settings = SettingsWithTrials(2000);
    // A baseline far outside the 600 frames; Run skips the dialog, so the refusal comes from the
    // run itself and is shown as an Error box.
    Settings.Request.Baseline = {{90000, 90010}};
    Session.Run(&Window, Recording.State, Settings);
    QTRY_VERIFY_WITH_TIMEOUT(!Session.Running(), 60000);
    QCOMPARE(TDialogs::ShownBoxes().size(), std::size_t{1});
    QCOMPARE(TDialogs::ShownBoxes()[0].Caption, QStringLiteral("Error"));
    QVERIFY(TDialogs::ShownBoxes()[0].Text.startsWith("The baseline 90000-90010 holds none"));
    QVERIFY(!Session.ResultWindow());
  }

  // The report exports as text; the chart formats go to the export hook, or are refused without
  // one.
  void exportWritesTheReportOrHandsOverTheChart() {
    TTempFolder Folder;
    const QString Stem = QString::fromStdString(Folder.Path().string()) + "/night";
    std::string HookPath;
    nocturo::TDetRunShown Shown;
    Shown.Report = "LINE 1\nLINE 2";
    // No hooks: the window can write its report as text but has no way to export a chart.
    TDetectabilityWindow Plain(Shown, {});
    QVERIFY(Plain.ExportTo(Stem + ".txt").isEmpty());
    // The exported text ends with a newline that the report itself lacks.
    QCOMPARE(nocturo::test::ReadWholeFile((Stem + ".txt").toStdString()),
             std::string("LINE 1\nLINE 2\n"));
    // A chart format without an export hook is refused with an error text, and one box tells the
    // user so.
    QVERIFY(!Plain.ExportTo(Stem + ".png").isEmpty());
    QCOMPARE(TDialogs::ShownBoxes().size(), std::size_t{1});

    TDetectabilityWindow WithChart(
        Shown, {{}, [&HookPath](const nocturo::TDetFigure&, const std::string& Path) {
                  HookPath = Path;
                  return std::string(Path.ends_with(".pdf") ? "no room" : "");
                }});
    QVERIFY(WithChart.ExportTo(Stem + ".svg").isEmpty());
    QCOMPARE(HookPath, (Stem + ".svg").toStdString());
    // The hook's error text comes back from ExportTo unchanged, and a second box is shown for it.
    QCOMPARE(WithChart.ExportTo(Stem + ".pdf"), QStringLiteral("no room"));
    QCOMPARE(TDialogs::ShownBoxes().size(), std::size_t{2});
    // An extension that is neither text nor a chart format is refused even when an export hook is
    // set.
    QVERIFY(!WithChart.ExportTo(Stem + ".doc").isEmpty());
  }
};

QTEST_MAIN(TDetectabilityWindowTest)
#include "detectability_window_test.moc"
