// Saves a picture of the window in each of its states, for a person to look at; asserts nothing
// about pixels.
#include <QComboBox>
#include <QDir>
#include <QTest>

#include "tests/pymovie/pymovie_from_tangra.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

using nocturo::test::TTempFolder;
using nocturo::test::TWindowDriver;
using nocturo::test::TWorkingDirectory;

// init and cleanup run around every row, so each state is pictured from its own empty temporary
// folder, made the working directory.
class TScreenshots : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TTempFolder> Folder;
  std::unique_ptr<TWorkingDirectory> Here;

  // Returns the full path of the file written, as the open dialog answer needs.
  QString Write(const std::string& Name, const std::string& Content) {
    return QString::fromStdString(Folder->Write(Name, Content));
  }

 private slots:
  void init() {
    Folder = std::make_unique<TTempFolder>();
    Here = std::make_unique<TWorkingDirectory>(Folder->Path());
  }
  // Here is reset first, which restores the previous working directory before the folder it points
  // into is deleted.
  void cleanup() {
    Here.reset();
    Folder.reset();
  }

  void eachState_data() {
    QTest::addColumn<QString>("State");
    for (const char* State :
         {"1-start", "2-asking-a-number", "3-asking-the-led-count", "4-report-no-new-run",
          "5-report-new-run-possible", "6-choosing-apertures"})
      QTest::newRow(State) << State;
  }
  void eachState() {
    QFETCH(QString, State);
    // At the design density, so that positions read as in the form definition.
    TWindowDriver Driver(120);
    // A recorded export is copied into the temporary folder, so anything the window writes beside
    // the file it opened stays out of the test data.
    const QString Real = Write("real.csv", nocturo::test::ReadWholeFile(nocturo::test::TestDataPath(
                                               "20251204_75975_2000_CD121_UCAC4_412_136414-"
                                               "Camilleri.csv")));
    // States are picked by their leading digit. State 1 matches no branch and is pictured as the
    // window opens.
    if (State.startsWith("2")) {
      Driver.Confirm(1, Real);
      Driver.TypeValue("60");
    } else if (State.startsWith("3")) {
      Driver.Confirm(2, Real);
    } else if (State.startsWith("4")) {
      Driver.Confirm(1, Real);
      Driver.TypeValue("60");
      Driver.Click("btnNext");
    } else if (State.startsWith("5")) {
      // 2500 frames of 40 ms give 100 seconds of recording, with three LEDs seen 10, 30 and 50 ms
      // late. Index 1 of the list is "3 LED Signal".
      Driver.Confirm(2, Write("leds.csv", nocturo::test::LedRecording(2500, {10, 30, 50})));
      Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
      Driver.Click("btnNext");
    } else if (State.startsWith("6")) {
      nocturo::test::TPyMovieFromTangra Names;
      // Four apertures are named, as the fourth object of the recording below; with a delay of 0
      // it carries a lit pattern like the LEDs.
      Names.Names = {"led-top", "led-middle", "led-bottom", "target-from-wcs-calibration"};
      Driver.Confirm(
          2, Write("leds.csv", nocturo::test::PyMovieFromTangra(
                                   nocturo::test::LedRecording(20, {10, 30, 50, 0}), Names)));
      Driver.Control<QComboBox>("cbxNbLED")->setCurrentIndex(1);
    }
    // A check that only answers that it is not available leaves no state worth picturing, so the
    // row is skipped rather than failed.
    if (!Driver.Boxes().empty() && Driver.Boxes().back().Text.endsWith("is not available yet."))
      QSKIP("the check is not in yet");
    QVERIFY(Driver.Boxes().empty());
    QTest::qWait(50);  // let the memo lay out its text and settle its scroll bars
    QVERIFY(QDir().mkpath(NOCTURO_SCREENSHOT_DIR));
    // The picture is named after the row, so a later run replaces the picture of the same state.
    const QString Picture = QString(NOCTURO_SCREENSHOT_DIR) + "/" + State + ".png";
    QVERIFY(Driver.Window().grab().save(Picture));
    qInfo("saved %s", qPrintable(Picture));
  }
};

QTEST_MAIN(TScreenshots)
#include "screenshots_test.moc"
