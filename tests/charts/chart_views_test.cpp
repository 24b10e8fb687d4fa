// What the charts show, on the offscreen platform: the time of day, markers once zoomed in, the
// frames below 3σ, the other objects, the intervals' histogram and legend, the acquisition
// delay's linked panels and regression, labels that keep apart at every size, and the envelope of
// a dense series against the series itself.
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <memory>

#include "charts/chart_checks.h"
#include "charts/chart_clock.h"
#include "charts/chart_graph.h"
#include "charts/chart_link.h"
#include "charts/chart_plot.h"
#include "charts/chart_style.h"
#include "tests/charts/chart_figures.h"

using nocturo::charts::TChartFigure;
using nocturo::charts::TChartGraph;
using nocturo::charts::TChartPlot;
using nocturo::test::AqdFigure;
using nocturo::test::CosFigure;
using nocturo::test::CtsFigure;
using nocturo::test::DetFigure;
using nocturo::test::IntervalsFigure;

Q_DECLARE_METATYPE(TChartFigure)

namespace {

// The chart of Figure laid out at Size, as the window or an export lays it out.
std::unique_ptr<TChartPlot> Draw(const TChartFigure& Figure, QSize Size = {1280, 720}) {
  auto Plot = std::make_unique<TChartPlot>();
  Plot->resize(Size);
  Plot->ShowFigure(Figure, QStringLiteral("Check – run.csv"));
  Plot->FitTo(Size);
  Plot->replot(QCustomPlot::rpImmediateRefresh);
  return Plot;
}

QCPGraph* GraphNamed(const TChartPlot& Plot, const QString& Start) {
  for (int Index = 0; Index < Plot.graphCount(); ++Index)
    if (Plot.graph(Index)->name().startsWith(Start)) return Plot.graph(Index);
  return nullptr;
}

QCPBars* Histogram(TChartPlot& Plot) {
  for (int Index = 0; Index < Plot.plottableCount(); ++Index)
    if (auto* Bars = qobject_cast<QCPBars*>(Plot.plottable(Index))) return Bars;
  return nullptr;
}

QPointF PixelOf(const QCPGraph& Graph, double Key, double Value) {
  return {Graph.keyAxis()->coordToPixel(Key), Graph.valueAxis()->coordToPixel(Value)};
}

// The legend entry of Graph, where a click toggles it.
QPointF LegendEntryOf(const TChartPlot& Plot, QCPGraph* Graph) {
  for (QCPLegend* Legend : Plot.ChartCanvas().Legends())
    if (QCPPlottableLegendItem* Item = Legend->itemWithPlottable(Graph))
      return Item->outerRect().center();
  return {-1, -1};
}

// Each bar's centre and count.
std::vector<std::pair<double, double>> Bars(const QCPBars& Histogram) {
  std::vector<std::pair<double, double>> Result;
  for (auto It = Histogram.data()->constBegin(); It != Histogram.data()->constEnd(); ++It)
    if (It->value > 0) Result.emplace_back(It->key, It->value);
  return Result;
}

}  // namespace

class TChartViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // The frames' axis in UT, and the time of the frame under the pointer in the read-out; a frame
  // without a readable time has none, and a chart without times offers no UT axis.
  void timeOfDay() {
    nocturo::TCosFigure Figure = CosFigure(1200);
    Figure.Times[599] = std::nan("");  // frame 600
    // Wide enough for more than a pixel a frame, so the pointer is over one frame.
    const auto Plot = Draw(Figure, {2400, 1000});
    QVERIFY(Plot->HasTimeOfDay());
    QCPAxis* Frames = Plot->graph(0)->keyAxis();
    Plot->SetTimeOfDayAxes(true);
    Plot->replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(Frames->label(), QString("Time (UT)"));
    const QStringList Labels = Frames->tickVectorLabels().toList();
    QVERIFY(Labels.size() >= 3);
    for (const QString& Label : Labels)
      QVERIFY2(QRegularExpression("^20:00:[0-5]\\d(\\.\\d+)?$").match(Label).hasMatch(),
               qPrintable(Label));
    // Each tick stands at the frame of its time: 20:00:10 is frame 250.
    const qsizetype At10 = Labels.indexOf("20:00:10");
    QVERIFY(At10 >= 0);
    QCOMPARE(Frames->tickVector()[At10], 250.0);

    const QCPGraph& Line = *Plot->graph(0);
    QCOMPARE(Plot->ReadoutAt(PixelOf(Line, 601, Line.data()->at(600)->value)).section("   ", 0, 0),
             QString("Frame 601  20:00:24.040 UT"));
    QCOMPARE(Plot->ReadoutAt(PixelOf(Line, 600, Line.data()->at(599)->value)).section("   ", 0, 0),
             QString("Frame 600"));
    Plot->SetTimeOfDayAxes(false);
    QCOMPARE(Frames->label(), QString("Frame"));

    nocturo::TCosFigure Untimed = CosFigure(100);
    Untimed.Times.clear();
    QVERIFY(!Draw(Untimed)->HasTimeOfDay());
  }

  // A line shows its points as markers once few enough of them are in view.
  void markersOnceZoomedIn() {
    const auto Plot = Draw(CosFigure(5000));
    QCPGraph* Line = Plot->graph(0);
    QCOMPARE(Line->scatterStyle().shape(), QCPScatterStyle::ssNone);
    Line->keyAxis()->setRange(1000, 1000 + TChartGraph::kMarkersInView - 10);
    Plot->replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(Line->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    Line->keyAxis()->setRange(1000, 1000 + TChartGraph::kMarkersInView + 10);
    Plot->replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(Line->scatterStyle().shape(), QCPScatterStyle::ssNone);
  }

  // The frames below the 3σ threshold are marked, each at its value.
  void framesBelowThreeSigma() {
    const nocturo::TCosFigure Figure = CosFigure(3000, {20});
    const auto Plot = Draw(Figure);
    std::vector<double> Below;
    for (std::size_t Row = 0; Row < Figure.Values.size(); ++Row)
      if (Figure.Values[Row] < Figure.Threshold3Sigma) Below.push_back(Figure.Frames[Row]);
    QVERIFY(!Below.empty());
    QCPGraph* Marked = GraphNamed(*Plot, "Below the 3σ threshold");
    QVERIFY(Marked);
    QCOMPARE(Marked->name(), QString("Below the 3σ threshold, %1 frames").arg(Below.size()));
    QVERIFY(Below.size() > 1);
    QCOMPARE(Marked->dataCount(), static_cast<int>(Below.size()));
    for (int Index = 0; Index < Marked->dataCount(); ++Index)
      QCOMPARE(Marked->data()->at(Index)->key, Below[Index]);
  }

  // The other objects, scaled to the target's mean, come and go with a click on their legend
  // entry; hidden, they are read out nowhere.
  void otherObjectsToggledFromTheLegend() {
    const nocturo::TCosFigure Figure = CosFigure(2000, {}, 3);
    const auto Plot = Draw(Figure);
    QCPGraph* Guide = GraphNamed(*Plot, "Object 2, guide star");
    QCPGraph* Faint = GraphNamed(*Plot, "Object 3, guide star");
    QVERIFY(Guide && Faint);
    QVERIFY(!Guide->visible() && !Faint->visible());
    QVERIFY(Plot->ClickAt(LegendEntryOf(*Plot, Guide)));
    QVERIFY(Guide->visible() && !Faint->visible());
    QCOMPARE(Guide->dataCount(), 2000);
    double Sum = 0;
    for (auto It = Guide->data()->constBegin(); It != Guide->data()->constEnd(); ++It)
      Sum += It->value;
    QVERIFY(std::abs(Sum / 2000 - Figure.Mean) < 1e-6 * Figure.Mean);
    QVERIFY(Plot->ClickAt(LegendEntryOf(*Plot, Guide)));
    QVERIFY(!Guide->visible());
    // The target is no series to hide.
    QVERIFY(!Plot->ClickAt(LegendEntryOf(*Plot, Plot->graph(0))));
    QVERIFY(Plot->graph(0)->visible());

    // Values read only when first shown, as a check leaves them; or not at all, with a note.
    for (const bool Readable : {true, false}) {
      nocturo::TCosFigure Named = Figure;
      std::vector<std::vector<double>> Values;
      for (nocturo::TCosObjectFigure& Other : Named.Others)
        Values.push_back(std::move(Other.Values));
      int Reads = 0;
      Named.ReadOtherValues = [&Reads, Values, Readable] {
        ++Reads;
        return Readable ? Values : std::vector<std::vector<double>>();
      };
      const auto Later = Draw(Named);
      QCOMPARE(Reads, 0);
      QCPGraph* Second = GraphNamed(*Later, "Object 2");
      QCPGraph* Third = GraphNamed(*Later, "Object 3");
      QVERIFY(Later->ToggleSeries(Second));
      QVERIFY(Later->ToggleSeries(Third));
      QCOMPARE(Reads, 1);
      QCOMPARE(Third->dataCount(), Readable ? 2000 : 0);
      QCOMPARE(Second->name().contains("(×0.6"), Readable);
      QCOMPARE(Later->Notes().join("|").contains("could not be read again"), !Readable);
    }
  }

  // 1 ms bins centred on whole milliseconds: one regular cadence is one bar; wider bins only for
  // a spread that needs them.
  void intervalBins_data() {
    QTest::addColumn<TChartFigure>("Figure");
    QTest::addColumn<double>("Width");
    QTest::addColumn<int>("Bars");
    QTest::addColumn<double>("Tallest");  // the centre of the tallest bar
    // A clean 20 ms recording: the intervals differ by the timestamps' rounding only.
    std::vector<double> Clean, Jittered, Paused;
    for (int Index = 0; Index < 5000; ++Index) {
      Clean.push_back(Index % 3 ? 20.000000000582077 : 19.999999999417923);
      Jittered.push_back(Index % 4 ? 40 : 40 + (Index * 7919 % 13) - 6);  // 34 to 46 ms
      Paused.push_back(Index == 2500 ? 1400 : 40);
    }
    QTest::newRow("clean 20 ms") << TChartFigure(IntervalsFigure(Clean, 20)) << 1.0 << 1 << 20.0;
    QTest::newRow("jittered 40 ms")
        << TChartFigure(IntervalsFigure(Jittered, 40)) << 1.0 << 13 << 40.0;
    QTest::newRow("a 1.4 s pause") << TChartFigure(IntervalsFigure(Paused, 40)) << 5.0 << 2 << 40.0;
  }
  void intervalBins() {
    QFETCH(TChartFigure, Figure);
    QFETCH(double, Width);
    QFETCH(int, Bars);
    QFETCH(double, Tallest);
    const auto Plot = Draw(Figure);
    const QCPBars* Drawn = Histogram(*Plot);
    QVERIFY(Drawn);
    QCOMPARE(Drawn->width(), Width);
    const auto Counts = ::Bars(*Drawn);
    QCOMPARE(static_cast<int>(Counts.size()), Bars);
    const auto Top = std::max_element(Counts.begin(), Counts.end(),
                                      [](auto A, auto B) { return A.second < B.second; });
    QCOMPARE(Top->first, Tallest);
    for (const auto& [Centre, Count] : Counts) QCOMPARE(std::fmod(Centre, Width), 0.0);
  }

  // The frames lost: the check's count when the figure has it, else each dropped interval over
  // the exposure, rounded, less one. Intervals of 0 ms and below are bad stamps, drawn apart.
  void framesLost_data() {
    QTest::addColumn<std::vector<double>>("Intervals");
    QTest::addColumn<double>("Counted");  // by the check; not-a-number for an earlier request
    QTest::addColumn<int>("Lost");
    QTest::addColumn<int>("Dropped");
    QTest::addColumn<int>("BadStamps");
    const double None = std::nan("");
    QTest::newRow("none dropped") << std::vector<double>{40, 41, 39} << None << 0 << 0 << 0;
    QTest::newRow("one frame") << std::vector<double>{40, 80, 40} << None << 1 << 1 << 0;
    QTest::newRow("a jittered two") << std::vector<double>{118.7, 40} << None << 2 << 1 << 0;
    QTest::newRow("halfway rounds up") << std::vector<double>{100} << None << 2 << 1 << 0;
    QTest::newRow("at 0 ms and below") << std::vector<double>{0, -40, 80} << None << 1 << 1 << 2;
    // A stamp read 60 ms early: -20 ms, then 100 ms, no frame lost by the frame numbers.
    QTest::newRow("counted by the check")
        << std::vector<double>{80, 40, -20, 100, 160} << 4.0 << 4 << 3 << 1;
    QTest::newRow("lost within jitter") << std::vector<double>{40, 75} << 1.0 << 1 << 0 << 0;
  }
  void framesLost() {
    QFETCH(std::vector<double>, Intervals);
    QFETCH(double, Counted);
    QFETCH(int, Lost);
    QFETCH(int, Dropped);
    QFETCH(int, BadStamps);
    nocturo::TCtsFigure Figure = IntervalsFigure(Intervals, 40);
    Figure.FramesLost = Counted;
    QCOMPARE(nocturo::charts::FramesLost(Figure), static_cast<std::size_t>(Lost));
    const auto Plot = Draw(Figure);
    QVERIFY(GraphNamed(*Plot, "Regular, "));
    QCPGraph* DroppedGraph = GraphNamed(*Plot, "Dropped, ");
    QVERIFY(DroppedGraph);
    QCOMPARE(DroppedGraph->dataCount(), Dropped);
    if (Lost > 0)
      QVERIFY(DroppedGraph->name().endsWith(Lost == 1 ? QString("(1 frame lost)")
                                                      : QString("(%1 frames lost)").arg(Lost)));
    QCPGraph* Bad = GraphNamed(*Plot, "Bad stamp, ");
    QCOMPARE(Bad != nullptr, BadStamps > 0);
    if (Bad) {
      QCOMPARE(Bad->name(), QString("Bad stamp, %1").arg(BadStamps));
      QCOMPARE(Bad->dataCount(), BadStamps);
      for (auto Point = Bad->data()->constBegin(); Point != Bad->data()->constEnd(); ++Point)
        QVERIFY(Point->value <= 0);
    }
  }

  // The LED panels and the delays move together along the recording; a click on a delay
  // centres the LEDs on its pulse.
  void linkedPanels() {
    const auto Plot = Draw(AqdFigure(3, 2600));
    QCPGraph* Led1 = GraphNamed(*Plot, "LED 1 signal");
    QCPGraph* Led3 = GraphNamed(*Plot, "LED 3 signal");
    QCPGraph* Delays = GraphNamed(*Plot, "LED 2 delays");
    QVERIFY(Led1 && Led3 && Delays);
    // Frames 500 to 1000 are seconds 20 to 40: 25 frames a second, pulses from frame 1.
    Led1->keyAxis()->setRange(500, 1000);
    QCOMPARE(Led3->keyAxis()->range().lower, 500.0);
    QCOMPARE(Led3->keyAxis()->range().upper, 1000.0);
    QVERIFY(std::abs(Delays->keyAxis()->range().lower - 20) < 0.2);
    QVERIFY(std::abs(Delays->keyAxis()->range().upper - 40) < 0.2);
    Delays->keyAxis()->setRange(60, 70);
    QVERIFY(std::abs(Led1->keyAxis()->range().lower - 1500) < 5);
    QVERIFY(std::abs(Led3->keyAxis()->range().upper - 1750) < 5);

    Plot->ResetView();
    Plot->replot(QCustomPlot::rpImmediateRefresh);
    const auto Pulse = Delays->data()->at(30);  // second 31, lit from frame 31 × 25 + 2
    QVERIFY(Plot->ClickAt(PixelOf(*Delays, Pulse->key, Pulse->value)));
    const QCPRange Shown = Led1->keyAxis()->range();
    QVERIFY(std::abs(Shown.center() - (31 * 25 + 3)) <= 1);
    QVERIFY(Shown.size() <= 10 * 25 + 1);
    QCOMPARE(Led3->keyAxis()->range(), Shown);
  }

  // The regression shows R² and each LED's spread as an error bar on its mean.
  void regressionWithItsSpread() {
    const auto Plot = Draw(AqdFigure(3, 800));
    QVERIFY(GraphNamed(*Plot, "Delay = 0.0205 × line + 8.92 ms, R² = 0.9987"));
    QCPGraph* Means = GraphNamed(*Plot, "Mean delay of each LED ± its standard deviation");
    QVERIFY(Means);
    QCPErrorBars* Spread = nullptr;
    for (int Index = 0; Index < Plot->plottableCount(); ++Index)
      if (auto* Bars = qobject_cast<QCPErrorBars*>(Plot->plottable(Index))) Spread = Bars;
    QVERIFY(Spread && Spread->dataPlottable() == Means);
    QCOMPARE(Spread->dataCount(), 3);
    for (int Index = 0; Index < 3; ++Index) QCOMPARE(Spread->data()->at(Index).errorPlus, 0.8);
  }

  // At every size the text keeps its proportion to the picture within limits, no two tick labels
  // of an axis overlap, no legend covers another area, and every area keeps its least size.
  void labelsKeepApartAtEverySize_data() {
    QTest::addColumn<TChartFigure>("Figure");
    QTest::addColumn<QSize>("Size");
    QTest::addColumn<int>("TextPixels");
    const TChartFigure Aqd = AqdFigure(3, 2600);
    const TChartFigure Cts = CtsFigure(300000);  // counts in the hundred thousands
    const TChartFigure Cos = CosFigure(3000, {}, 4);
    for (const auto& [Name, Figure] :
         {std::pair{"acquisition delay", Aqd}, std::pair{"timestamps", Cts},
          std::pair{"occulted signal", Cos}}) {
      QTest::addRow("%s, 800×500", Name) << Figure << QSize(800, 500) << 10;
      QTest::addRow("%s, 900×560", Name) << Figure << QSize(900, 560) << 10;
      QTest::addRow("%s, 1280×720", Name) << Figure << QSize(1280, 720) << 12;
      QTest::addRow("%s, 1600×900", Name) << Figure << QSize(1600, 900) << 15;
      QTest::addRow("%s, 3000×2000", Name) << Figure << QSize(3000, 2000) << 28;
    }
  }
  void labelsKeepApartAtEverySize() {
    QFETCH(TChartFigure, Figure);
    QFETCH(QSize, Size);
    QFETCH(int, TextPixels);
    const auto Plot = Draw(Figure, Size);
    Plot->toPixmap(Size.width(), Size.height())
        .save(
            QString(NOCTURO_CHART_REVIEW_DIR "/size-%1.png")
                .arg(QString(QTest::currentDataTag()).replace(QRegularExpression("[ ,×]+"), "-")));
    QCOMPARE(Plot->Style().TextPixels, TextPixels);
    const auto& Areas = Plot->ChartCanvas().Areas();
    for (const auto& Area : Areas) {
      QVERIFY(Area.Rect->width() >= Plot->Style().MinAreaWidth);
      QVERIFY(Area.Rect->height() >= Plot->Style().MinAreaHeight);
      for (QCPAxis* Axis : {Area.Rect->axis(QCPAxis::atBottom), Area.Rect->axis(QCPAxis::atLeft)}) {
        QCOMPARE(Axis->tickLabelFont().pixelSize(), TextPixels);
        if (!Axis->tickLabels()) continue;
        const QFontMetricsF Metrics(Axis->tickLabelFont());
        const bool Across = Axis->orientation() == Qt::Horizontal;
        double LastEnd = -1e9;
        for (int Index = 0; Index < Axis->tickVector().size(); ++Index) {
          const double At = Axis->coordToPixel(Axis->tickVector()[Index]);
          if (!Axis->range().contains(Axis->tickVector()[Index])) continue;
          const QString Label = Axis->tickVectorLabels()[Index];
          const double Half = (Across ? Metrics.horizontalAdvance(Label) : Metrics.height()) / 2;
          const double Start = Across ? At - Half : -At - Half;
          QVERIFY2(Start >= LastEnd, qPrintable(Label + " overlaps the label before it"));
          LastEnd = Start + 2 * Half;
        }
      }
    }
    // A legend stands in its area's cell, above the area: it covers no other.
    for (QCPLegend* Legend : Plot->ChartCanvas().Legends())
      for (const auto& Area : Areas)
        if (Area.Rect->layout() != Legend->layout()->layout())
          QVERIFY2(!Legend->outerRect().intersects(Area.Rect->outerRect()),
                   qPrintable(QString("a legend covers an area at %1×%2")
                                  .arg(Size.width())
                                  .arg(Size.height())));
  }

  // The detectability chart's five panels (the recording across the top), drawn straight onto the
  // plot, take the picture's text size too, in their axes and their legends, which stand above the
  // panels, off their points.
  void detectabilityTextFollowsTheSize_data() {
    QTest::addColumn<QSize>("Size");
    QTest::addColumn<int>("TextPixels");
    QTest::newRow("800×500") << QSize(800, 500) << 10;
    QTest::newRow("1600×900") << QSize(1600, 900) << 15;
    QTest::newRow("3000×2000") << QSize(3000, 2000) << 28;
  }
  void detectabilityTextFollowsTheSize() {
    QFETCH(QSize, Size);
    QFETCH(int, TextPixels);
    const auto Plot = Draw(DetFigure(), Size);
    QCOMPARE(Plot->axisRects().size(), 5);
    for (QCPAxisRect* Rect : Plot->axisRects()) {
      for (QCPAxis* Axis : {Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft)}) {
        QCOMPARE(Axis->tickLabelFont().pixelSize(), TextPixels);
        QCOMPARE(Axis->labelFont().pixelSize(), TextPixels);
      }
    }
    // A legend above each panel, off its points.
    const auto& Legends = Plot->ChartCanvas().Legends();
    QCOMPARE(Legends.size(), std::size_t{5});
    for (QCPLegend* Legend : Legends) {
      QCOMPARE(Legend->font().pixelSize(), TextPixels);
      QVERIFY(Legend->outerRect().right() <= Size.width());
      for (QCPAxisRect* Rect : Plot->axisRects())
        QVERIFY(!Legend->outerRect().intersects(Rect->rect()));
    }
  }

  // A dense series drawn as its envelope gives the picture of its every marker.
  void envelopeDrawsTheSamePicture() {
    std::vector<double> Intervals;
    for (int Index = 0; Index < 200000; ++Index)
      Intervals.push_back(40 + 3 * std::sin(Index * 0.37) + (Index % 997 == 0 ? 9 : 0));
    const auto Plot = Draw(IntervalsFigure(Intervals, 40), {800, 450});
    const QImage Envelope = Plot->toPixmap(800, 450).toImage();
    // The series itself: every marker, none left out by QCustomPlot's sampling either.
    for (TChartGraph* Graph : Plot->findChildren<TChartGraph*>()) {
      Graph->SetEnvelopeAllowed(false);
      Graph->setAdaptiveSampling(false);
    }
    const QImage Markers = Plot->toPixmap(800, 450).toImage();
    Envelope.save(NOCTURO_CHART_REVIEW_DIR "/envelope.png");
    Markers.save(NOCTURO_CHART_REVIEW_DIR "/markers.png");
    // The regular intervals' blue, and the pixels whose colour differs by more than the shades
    // of an edge's smoothing.
    const auto Blue = [](QRgb Pixel) {
      return qBlue(Pixel) > qRed(Pixel) + 60 && qBlue(Pixel) > qGreen(Pixel) + 20;
    };
    int Inked = 0, Differ = 0;
    for (int Y = 0; Y < 450; ++Y)
      for (int X = 0; X < 800; ++X) {
        const QRgb A = Envelope.pixel(X, Y), B = Markers.pixel(X, Y);
        Inked += Blue(A) || Blue(B);
        Differ += std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                            std::abs(qBlue(A) - qBlue(B))}) > 64;
      }
    QVERIFY(Inked > 5000);
    QVERIFY2(Differ < Inked / 100, qPrintable(QString("%1 of %2 differ").arg(Differ).arg(Inked)));
  }
};

QTEST_MAIN(TChartViewsTest)
#include "chart_views_test.moc"
