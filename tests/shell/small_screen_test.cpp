// The window on a screen smaller than the form: a 1366 × 768 laptop screen at 96 dpi, given to
// the offscreen platform by small_screen.json.
#include <QScreen>
#include <QTest>

#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

using nocturo::test::TWindowDriver;

namespace {

// Every control, hidden or shown, lies inside the window.
void ExpectControlsInside(QWidget& Window) {
  for (QWidget* Control : Window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!Control->isWindow())
      QVERIFY2(Window.rect().contains(Control->geometry()), qPrintable(Control->objectName()));
}

}  // namespace

class TSmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void windowFitsTheFreeArea() {
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const QRect Free = Screen->availableGeometry();
    const double Factor = Screen->logicalDotsPerInch() / 120;
    QVERIFY2(qRound(1050 * Factor) > Free.height(), "the screen has room for the whole form");

    nocturo::test::TTempFolder Folder;
    const QString File =
        QString::fromStdString(Folder.Write("one.csv", nocturo::test::SteadyStarExport(20)));
    TWindowDriver Driver(TWindowDriver::kRealScreen);
    nocturo::TfMain& Window = Driver.Window();
    QVERIFY2(Free.contains(Window.frameGeometry()),
             qPrintable(QString("%1 %2 %3 %4")
                            .arg(Window.frameGeometry().x())
                            .arg(Window.frameGeometry().y())
                            .arg(Window.frameGeometry().width())
                            .arg(Window.frameGeometry().height())));
    // The form is scaled down as a whole, its fonts with it.
    const double Fitted = Window.height() / 1050.0;
    QVERIFY(Fitted < Factor);
    QVERIFY(qAbs(Window.width() - 1024 * Fitted) <= 1);
    QCOMPARE(Driver.Control("btnConfirm")->font().pixelSize(), qRound(20 * Fitted));
    QCOMPARE(Driver.Control("mmoResults")->font().pixelSize(), qRound(18 * Fitted));

    // The places set while the program runs stay inside too, and the report's buttons answer.
    Driver.Confirm(2, File);
    Window.ShowResultsLayout();
    ExpectControlsInside(Window);
    QVERIFY(Driver.Click("btnExit"));
    QVERIFY(!Window.isVisible());
  }

  void fittedToOtherFreeAreas_data() {
    QTest::addColumn<double>("Dpi");
    QTest::addColumn<QSize>("Free");
    QTest::addColumn<bool>("Whole");
    QTest::newRow("room enough") << 144.0 << QSize(1920, 1400) << true;
    QTest::newRow("wide and low") << 96.0 << QSize(1920, 600) << false;
    QTest::newRow("narrow and tall") << 120.0 << QSize(800, 1400) << false;
    QTest::newRow("small at high density") << 192.0 << QSize(1366, 768) << false;
  }
  void fittedToOtherFreeAreas() {
    QFETCH(double, Dpi);
    QFETCH(QSize, Free);
    QFETCH(bool, Whole);
    nocturo::TfMain Window(Dpi, Free);
    const QSize AtDensity(qRound(1024 * Dpi / 120), qRound(1050 * Dpi / 120));
    if (Whole) QCOMPARE(Window.size(), AtDensity);
    // Room is kept for the window manager's title bar and borders.
    QVERIFY(Window.width() + 16 <= Free.width());
    QVERIFY(Window.height() + 48 <= Free.height());
    // Only as small as it has to be: one side is at its limit.
    QVERIFY(Whole || Free.width() - 16 - Window.width() <= 2 ||
            Free.height() - 48 - Window.height() <= 2);
    Window.ShowResultsLayout();
    ExpectControlsInside(Window);
  }
};

QTEST_MAIN(TSmallScreenTest)
#include "small_screen_test.moc"
