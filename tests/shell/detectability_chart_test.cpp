// The detectability chart: what it draws is the run's table, and the window the main window opens
// shows it and exports it.
#include <qcustomplot.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <vector>

#include "charts/chart_detectability.h"
#include "charts/chart_export.h"
#include "checks/detectability/detectability.h"
#include "shell/detectability_dialog.h"
#include "shell/detectability_window.h"
#include "tests/shell/tangra_files.h"
#include "tests/shell/window_driver.h"
#include "tests/support/test_support.h"

namespace {

// A light curve of 600 frames of a 1,000 ADU star with a deterministic noise of about 30 ADU.
std::vector<double> LightCurve() {
  std::vector<double> Values;
  for (int I = 0; I < 600; ++I)
    Values.push_back(1000 + 25 * std::sin(I * 2.3) + 15 * std::cos(I * 0.9));
  return Values;
}

nocturo::TDetOutcome Run() {
  nocturo::TDetOptions Options;
  Options.MagDrop = 0.1;
  Options.PredictedSeconds = 0.2;
  Options.Trials = 4000;
  return nocturo::RunDetectability(LightCurve(), 0.04, Options);
}

// The run's figure with its light curve, numbered from frame 7; its dip and noise interval set
// by hand, so that what the chart says of them is known.
nocturo::TDetFigure RunFigure() {
  nocturo::TDetFigure Figure;
  Figure.FileName = "night.csv";
  Figure.Outcome = Run();
  Figure.LightCurve = LightCurve();
  for (std::size_t I = 0; I < Figure.LightCurve.size(); ++I)
    Figure.FrameNumbers.push_back(7 + static_cast<double>(I));
  Figure.Outcome.Observed.FirstIndex = 300;
  Figure.Outcome.Observed.LastIndex = 304;
  Figure.Outcome.Observed.PAdjusted = 0.002;
  Figure.Outcome.BootstrapRefits = 100;
  Figure.Outcome.PredictedProbabilityNoiseLow = 0.3;
  Figure.Outcome.PredictedProbabilityNoiseHigh = 0.7;
  return Figure;
}

QVector<double> KeysOf(const QCPGraph& Graph) {
  QVector<double> Keys;
  for (auto It = Graph.data()->constBegin(); It != Graph.data()->constEnd(); ++It)
    Keys.push_back(It->key);
  return Keys;
}

QVector<double> ValuesOf(const QCPGraph& Graph) {
  QVector<double> Values;
  for (auto It = Graph.data()->constBegin(); It != Graph.data()->constEnd(); ++It)
    Values.push_back(It->value);
  return Values;
}

const QCPGraph* GraphNamed(const QCustomPlot& Plot, const QString& Start) {
  for (int I = 0; I < Plot.graphCount(); ++I)
    if (Plot.graph(I)->name().startsWith(Start)) return Plot.graph(I);
  return nullptr;
}

}  // namespace

class TDetectabilityChartTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsTheRunsTable() {
    nocturo::TDetFigure Figure = RunFigure();
    Figure.LightCurve.clear();
    Figure.FrameNumbers.clear();
    const nocturo::TDetOutcome& Outcome = Figure.Outcome;
    QCustomPlot Plot;
    nocturo::charts::DrawDetectability(Plot, Figure, QStringLiteral("Detectability"));
    QCOMPARE(Plot.axisRects().size(), 4);
    QVector<double> Probability, Threshold, Depth;
    for (const nocturo::TDetDurationResult& Row : Outcome.Durations) {
      Probability.push_back(Row.Probability);
      Threshold.push_back(Row.Threshold);
      Depth.push_back(Outcome.EventDepth * std::min(1.0, Row.Frames));
    }
    const QCPGraph* P = GraphNamed(Plot, QStringLiteral("P(d)"));
    const QCPGraph* Tau = GraphNamed(Plot, QStringLiteral("τ(d)"));
    const QCPGraph* Delta = GraphNamed(Plot, QStringLiteral("δ, event depth"));
    QVERIFY(P && Tau && Delta);
    QCOMPARE(ValuesOf(*P), Probability);
    QCOMPARE(ValuesOf(*Tau), Threshold);
    QCOMPARE(ValuesOf(*Delta), Depth);
    // The histogram holds every noise-only trial of the prediction.
    double Trials = 0;
    for (int I = 0; I < Plot.plottableCount(); ++I)
      if (auto* Bars = qobject_cast<QCPBars*>(Plot.plottable(I)))
        for (auto It = Bars->data()->constBegin(); It != Bars->data()->constEnd(); ++It)
          Trials += It->value;
    QCOMPARE(Trials, 4000.0);
    const QCPGraph* Example = GraphNamed(Plot, QStringLiteral("Simulated observation"));
    QVERIFY(Example);
    QCOMPARE(Example->dataCount(), 600);
    // The example's event is named for the duration it has.
    QVERIFY(Outcome.MinDetectableSeconds);
    QVERIFY(GraphNamed(Plot, QStringLiteral("Event of %1 s (minimum detectable)")
                                 .arg(*Outcome.MinDetectableSeconds, 0, 'f', 3)));
    // The noise estimate's interval stands at the prediction.
    const QCPGraph* Noise = GraphNamed(Plot, QStringLiteral("Noise estimate 95 %"));
    QVERIFY(Noise);
    QCOMPARE(ValuesOf(*Noise), QVector<double>({0.3, 0.7}));
    QCOMPARE(KeysOf(*Noise), QVector<double>({0.2, 0.2}));
    nocturo::TDetFigure Undetectable = Figure;
    Undetectable.Outcome.MinDetectableSeconds.reset();
    Undetectable.Outcome.Example.Seconds = Undetectable.Outcome.PredictedSeconds;
    nocturo::charts::DrawDetectability(Plot, Undetectable, QStringLiteral("Detectability"));
    QVERIFY(GraphNamed(Plot, QStringLiteral("Event of 0.200 s (predicted)")));
  }

  // With the light curve, a fifth panel across the top: the recording at its frame numbers, the
  // trend removed from its noise, and its most significant dip named and shaded.
  void drawsTheRecordingWithItsDip() {
    const nocturo::TDetFigure Figure = RunFigure();
    QCustomPlot Plot;
    nocturo::charts::DrawDetectability(Plot, Figure, QStringLiteral("Detectability"));
    QCOMPARE(Plot.axisRects().size(), 5);
    const QCPGraph* Curve = GraphNamed(Plot, QStringLiteral("Light curve"));
    const QCPGraph* Trend = GraphNamed(Plot, QStringLiteral("Trend of the baseline"));
    QVERIFY(Curve && Trend);
    QCOMPARE(ValuesOf(*Curve), QVector<double>(Figure.LightCurve.begin(), Figure.LightCurve.end()));
    QCOMPARE(KeysOf(*Curve),
             QVector<double>(Figure.FrameNumbers.begin(), Figure.FrameNumbers.end()));
    const double Slope = Figure.Outcome.TrendSlope, Intercept = Figure.Outcome.TrendIntercept;
    QCOMPARE(ValuesOf(*Trend).back(), Intercept + Slope * 599);
    QVERIFY(GraphNamed(Plot, QStringLiteral("Most significant dip, frames 307 to 311 (p 0.0020 "
                                            "for all durations)")));
    // The recording's panel stands above the others, as wide as the two columns of them.
    Plot.resize(1200, 900);
    Plot.replot();
    const QCPAxisRect* Top = Curve->keyAxis()->axisRect();
    for (QCPAxisRect* Rect : Plot.axisRects())
      if (Rect != Top) {
        QVERIFY(Rect->top() > Top->bottom());
        QVERIFY(Rect->width() < Top->width() * 2 / 3);
      }
  }

  // From the main window's report to the exported chart: titled with the file, the duration and
  // the magnitude drop, as the runner titles it.
  void windowExportsTheChartUnderItsTitle() {
    const nocturo::test::TTempFolder Folder;
    const nocturo::test::TWorkingDirectory Here(Folder.Path());
    const QString File =
        QString::fromStdString(Folder.Write("night.csv", nocturo::test::SteadyStarExport(600)));
    nocturo::test::TWindowDriver Driver;
    Driver.Confirm(0, File);
    Driver.TypeValue("0.8");
    QVERIFY(Driver.Click("btnNext"));
    QVERIFY(Driver.Click("btnDetectability"));
    auto* Dialog = Driver.Window().findChild<nocturo::TDetectabilityDialog*>();
    QVERIFY(Dialog);
    Dialog->findChild<QLineEdit*>("ediDuration")->setText("0.4");
    Dialog->findChild<QLineEdit*>("ediTrials")->setText("2000");
    Dialog->accept();
    QTRY_VERIFY_WITH_TIMEOUT(Driver.Window().findChild<nocturo::TDetectabilityWindow*>(), 60000);
    auto* Report = Driver.Window().findChild<nocturo::TDetectabilityWindow*>();
    const std::string Svg = (Folder.Path() / "chart.svg").string();
    QCOMPARE(Report->ExportTo(QString::fromStdString(Svg)), QString());
    const std::string Picture = nocturo::test::ReadWholeFile(Svg);
    QVERIFY(Picture.find("Detectability – night.csv – event of 0.4 s, drop of 0.8 mag") !=
            std::string::npos);
    QVERIFY(Driver.Boxes().empty());
  }

  void exportsEveryFormat() {
    QCustomPlot Plot;
    nocturo::charts::DrawDetectability(Plot, RunFigure(), QStringLiteral("Detectability"));
    const nocturo::test::TTempFolder Folder;
    for (const char* Name : {"det.png", "det.svg", "det.pdf"}) {
      const std::string Path = (Folder.Path() / Name).string();
      QCOMPARE(nocturo::charts::ExportChart(Plot, Path, 1200, 800), QString());
      QVERIFY(std::filesystem::file_size(Path) > 1000);
    }
    if (const char* Review = std::getenv("NOCTURO_CHART_REVIEW_DIR"))
      nocturo::charts::ExportChart(Plot, std::string(Review) + "/detectability.png", 1600, 900);
  }
};

QTEST_MAIN(TDetectabilityChartTest)
#include "detectability_chart_test.moc"
