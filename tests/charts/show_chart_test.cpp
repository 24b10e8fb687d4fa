// Show Chart in the main window: shown with the report, it opens a chart window of the run just
// completed, beside the window and without blocking it, one for each report.
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "charts/chart_plot.h"
#include "charts/chart_window.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

using nocturo::charts::TChartWindow;
using nocturo::test::TTempFolder;
using nocturo::test::TWindowDriver;
using nocturo::test::TWorkingDirectory;

namespace {

QList<TChartWindow*> ChartWindows() {
  QList<TChartWindow*> Windows;
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (auto* Chart = qobject_cast<TChartWindow*>(Widget); Chart && Chart->isVisible())
      Windows.append(Chart);
  return Windows;
}

}  // namespace

class TShowChartTest : public QObject {
  Q_OBJECT

 private slots:
  void chartOfTheRunJustCompleted_data() {
    QTest::addColumn<int>("Module");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Check");
    QTest::addColumn<int>("Areas");
    QTest::addColumn<int>("Points");  // in the first series drawn
    QTest::newRow("occulted signal") << 0 << "0.8"
                                     << "Check Occulted Signal" << 2 << 300;
    QTest::newRow("timestamps") << 1 << "40"
                                << "Check Timestamps" << 2 << 299;
    QTest::newRow("acquisition delay") << 2 << ""
                                       << "Acquisition Delay" << 2 << 2500;
  }
  void chartOfTheRunJustCompleted() {
    QFETCH(int, Module);
    QFETCH(QString, Value);
    QFETCH(QString, Check);
    QFETCH(int, Areas);
    QFETCH(int, Points);
    TTempFolder Folder;
    const TWorkingDirectory Here(Folder.Path());
    const std::string Content = Module == 2 ? nocturo::test::LedRecording(2500, {12})
                                            : nocturo::test::SteadyStarExport(300);
    const QString File = QString::fromStdString(Folder.Write("run.csv", Content));

    TWindowDriver Driver;
    QVERIFY(!Driver.Click("btnShowChart"));
    Driver.Confirm(Module, File);
    if (Module < 2) Driver.TypeValue(Value);
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY2(Driver.Boxes().empty(),
             Driver.Boxes().empty() ? "" : qPrintable(Driver.Boxes().front().Text));
    QVERIFY(Driver.Control("btnShowChart")->isVisible());
    QCOMPARE(Driver.Control("btnShowChart")->y(), 942);

    // Help switches the module; the chart stays the one of the report.
    Driver.SelectModule((Module + 1) % 3);
    QVERIFY(Driver.Click("btnShowChart"));
    const QList<TChartWindow*> Windows = ChartWindows();
    QCOMPARE(Windows.size(), 1);
    TChartWindow* Chart = Windows.front();
    QVERIFY(Chart->windowTitle().contains(Check + " – run.csv"));
    QVERIFY(!Chart->isModal());
    QVERIFY(Driver.Window().isEnabled());
    QCOMPARE(Chart->Plot().axisRectCount(), Areas);
    QCOMPARE(Chart->Plot().graph(0)->dataCount(), Points);
    QVERIFY(Chart->Plot().Notes().isEmpty());

    // A second click brings the same window to the front; closing the main window takes it
    // along.
    QVERIFY(Driver.Click("btnShowChart"));
    QCOMPARE(ChartWindows(), QList<TChartWindow*>{Chart});
    Driver.Window().close();
    for (TChartWindow* Window : ChartWindows()) Window->close();
  }
};

QTEST_MAIN(TShowChartTest)
#include "show_chart_test.moc"
