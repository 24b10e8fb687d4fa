// The chart window on the offscreen platform: each check's chart drawn, read out, zoomed,
// exported; degenerate figures open with their note.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "charts/chart_plot.h"
#include "charts/chart_style.h"
#include "charts/chart_window.h"
#include "tests/charts/chart_figures.h"
#include "tests/support/test_support.h"

using nocturo::charts::TChartFigure;
using nocturo::charts::TChartPlot;
using nocturo::charts::TChartWindow;
using nocturo::test::AqdFigure;
using nocturo::test::CosFigure;
using nocturo::test::CtsFigure;

// Registers TChartFigure with Qt's meta-type system; without it QTest::addColumn<TChartFigure> and
// QFETCH cannot hold or copy the figure out of a data row.
Q_DECLARE_METATYPE(TChartFigure)

namespace {

// Quiet NaN stands for a value set aside: the degenerate rows write it into every value and level,
// so the window has nothing finite to scale its axes from.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One value is set to plus and one to minus infinity, and the note expected for that row counts
// both as "2 values are not finite numbers".
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pixels of about Colour in Image.
int CountColour(const QImage& Image, QColor Colour) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor Pixel = Image.pixelColor(X, Y);
      // A pixel counts when each channel differs from Colour's by less than 24, so the smoothed
      // edge shades of a line still count; against (0, 114, 178), the pixel (20, 100, 190) counts
      // and (0, 114, 202) does not, since 24 is not below 24.
      Count += std::abs(Pixel.red() - Colour.red()) < 24 &&
               std::abs(Pixel.green() - Colour.green()) < 24 &&
               std::abs(Pixel.blue() - Colour.blue()) < 24;
    }
  return Count;
}

// The window, shown and active; at Size when given, else as it fits the screen.
std::unique_ptr<TChartWindow> OpenWindow(const TChartFigure& Figure, const QString& Title,
                                         QSize Size = {}) {
  // WA_DeleteOnClose is cleared so closing only hides the window and the unique_ptr stays its one
  // owner; the close tests then read isVisible on a live object.
  auto Window = std::make_unique<TChartWindow>(Figure, Title, QDir::tempPath() + "/chart");
  Window->setAttribute(Qt::WA_DeleteOnClose, false);
  if (Size.isValid()) Window->resize(Size);
  Window->show();
  Window->activateWindow();
  // A window that never becomes active within QTest's wait comes back as nullptr; every caller
  // QVERIFYs it, so key clicks are never sent to a window without focus.
  if (!QTest::qWaitForWindowActive(Window.get())) return nullptr;
  return Window;
}

// The texts of an SVG drawing, run together: a label drawn in pieces (a σ from another font)
// reads whole again.
QString SvgTexts(const QString& Path) {
  QFile File(Path);
  // An unreadable file, or one without "<svg", gives an empty string, so each later contains()
  // check fails instead of matching text in some other format.
  if (!File.open(QIODevice::ReadOnly)) return {};
  const QString Svg = QString::fromUtf8(File.readAll());
  if (!Svg.contains("<svg")) return {};
  QString Texts;
  // Captures the content of each text element; the captures are joined with no separator, so a
  // label drawn in pieces such as "3", "σ", " threshold" still reads "3σ threshold". Static, so
  // the pattern is compiled once.
  static const QRegularExpression Text(">([^<]*)</text>");
  for (auto Match = Text.globalMatch(Svg); Match.hasNext();) Texts += Match.next().captured(1);
  return Texts;
}

void Wheel(QWidget* Widget, QPointF At, int Steps, Qt::KeyboardModifiers Keys = {}) {
  // One wheel notch is 120 units of angleDelta, so Steps = 2 gives 240, positive meaning the wheel
  // turned away from the user; the event carries both the local position and its global mapping.
  QWheelEvent Event(At, Widget->mapToGlobal(At), QPoint(), QPoint(0, 120 * Steps), Qt::NoButton,
                    Keys, Qt::NoScrollPhase, false);
  // sendEvent delivers the event synchronously, so the axis ranges can be read straight after the
  // call.
  QApplication::sendEvent(Widget, &Event);
}

void Drag(QWidget* Widget, QPoint From, QPoint To, Qt::KeyboardModifiers Keys = {}) {
  QTest::mousePress(Widget, Qt::LeftButton, Keys, From);
  // The move goes in four equal steps with the left button held, so the plot sees the intermediate
  // moves of a real drag; from (100, 50) to (200, 50) it passes 125, 150, 175 and 200 before the
  // release.
  for (int Step = 1; Step <= 4; ++Step) {
    QMouseEvent Move(QEvent::MouseMove, From + (To - From) * Step / 4,
                     Widget->mapToGlobal(From + (To - From) * Step / 4), Qt::NoButton,
                     Qt::LeftButton, Keys);
    QApplication::sendEvent(Widget, &Move);
  }
  QTest::mouseRelease(Widget, Qt::LeftButton, Keys, To);
}

bool Near(const QCPRange& A, const QCPRange& B, double Tolerance) {
  // True only when both ends are closer than Tolerance; one check instead puts each range's size
  // in the lower end and 0 in the upper, to compare widths alone.
  return std::abs(A.lower - B.lower) < Tolerance && std::abs(A.upper - B.upper) < Tolerance;
}

}  // namespace

class TChartWindowTest : public QObject {
  Q_OBJECT

 private:
  // init gives each test function a fresh folder and cleanup releases it, so one test's exports
  // never meet another's files.
  std::unique_ptr<nocturo::test::TTempFolder> Folder;

  QString InFolder(const QString& Name) const {
    // Valid only between init and cleanup, while Folder is set.
    return QString::fromStdString((Folder->Path() / Name.toStdString()).string());
  }

 private slots:
  void init() { Folder = std::make_unique<nocturo::test::TTempFolder>(); }
  void cleanup() { Folder.reset(); }

  // Each chart exported as PNG and SVG: the PNG has the size asked and shows the series in
  // their colours; the SVG holds the labels of the levels and of the legend.
  void eachCheckDrawnAndExported_data() {
    QTest::addColumn<TChartFigure>("Figure");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QStringList>("Texts");
    QTest::addColumn<int>("Areas");
    // Levels are looked for formatted as the chart prints them, with one decimal: a mean of
    // 2534.26 is sought as "Mean 2534.3".
    const nocturo::TCosFigure Cos = CosFigure(1200, {458, 1033});
    QTest::newRow("occulted signal")
        << TChartFigure(Cos) << "occulted-signal"
        << QStringList{QString("Mean %1").arg(Cos.Mean, 0, 'f', 1),
                       QString("2σ threshold %1").arg(Cos.Threshold2Sigma, 0, 'f', 1),
                       QString("3σ threshold %1").arg(Cos.Threshold3Sigma, 0, 'f', 1),
                       QString("Occulted %1 (drop 0.8 mag)").arg(Cos.Occulted, 0, 'f', 1),
                       "Rows set aside (gaps), 2",
                       "Below the 3σ threshold, "}
        << 2;
    QTest::newRow("timestamps") << TChartFigure(CtsFigure(1500)) << "timestamps"
                                << QStringList{"Exposure 40.0 ms",          "Dropped from 80.0 ms",
                                               "Jitter above 45.0 ms",      "Regular, ",
                                               "Dropped, 1 (1 frame lost)", "Unreadable time, 1"}
                                << 2;
    QTest::newRow("acquisition delay, 3 LEDs")
        << TChartFigure(AqdFigure(3, 2600)) << "acquisition-delay-3"
        << QStringList{"Threshold 1550.0", "LED 3 delays", "Mean delay of each LED",
                       "First and last pulses, left out, 2", "R² = 0.9987"}
        << 5;
    QTest::newRow("acquisition delay, 1 LED")
        << TChartFigure(AqdFigure(1, 2600)) << "acquisition-delay-1"
        << QStringList{"Threshold 1550.0", "LED 1 delays", "Pulses used, 102"} << 2;
  }
  void eachCheckDrawnAndExported() {
    QFETCH(TChartFigure, Figure);
    QFETCH(QString, Name);
    QFETCH(QStringList, Texts);
    QFETCH(int, Areas);
    const auto Window = OpenWindow(Figure, "run.csv");
    QVERIFY(Window);
    TChartPlot& Plot = Window->Plot();
    // Areas is the number of axis rects the chart lays out: two for the signal and timestamp
    // charts, five for three LEDs, two for one LED.
    QCOMPARE(Plot.axisRectCount(), Areas);
    // A well-formed figure raises no note; notes belong to the degenerate figures tested below.
    QVERIFY(Plot.Notes().isEmpty());

    const QString Png = InFolder(Name + ".png"), Svg = InFolder(Name + ".svg");
    // An empty string is taken as success, so on failure QCOMPARE prints the returned error text.
    QCOMPARE(Window->ExportTo(Png), QString());
    QCOMPARE(Window->ExportTo(Svg), QString());
    const QImage Image(Png);
    // The PNG is written at the plot widget's own size.
    QCOMPARE(Image.size(), Plot.size());
    QVERIFY(CountColour(Image, QColor(0, 114, 178)) > 500);  // the blue of the main series
    // The old copy is removed first because QFile::copy does not overwrite an existing file; the
    // copy keeps the picture in the review folder for a person to look at.
    QFile::remove(QString(NOCTURO_CHART_REVIEW_DIR "/window-%1.png").arg(Name));
    QFile::copy(Png, QString(NOCTURO_CHART_REVIEW_DIR "/window-%1.png").arg(Name));

    const QString Drawn = SvgTexts(Svg);
    // The window's title, "run.csv", must be among the SVG's texts as well as each expected label.
    QVERIFY(Drawn.contains("run.csv"));
    for (const QString& Text : Texts) QVERIFY2(Drawn.contains(Text), qPrintable(Text));
  }

  // The mouse: wheel zoom, drag to pan, Ctrl+drag zooms to the rectangle, double click resets;
  // the status bar reads out the point under it.
  void zoomPanResetAndReadOut() {
    // Wide enough for a pixel a frame, so the pointer is over one frame.
    const auto Window = OpenWindow(CosFigure(1200), "run.csv", QSize(1280, 760));
    QVERIFY(Window);
    TChartPlot& Plot = Window->Plot();
    QCPAxis* Frames = Plot.graph(0)->keyAxis();
    QCPAxis* Values = Plot.graph(0)->valueAxis();
    // Whole is the unzoomed range that every double click must restore exactly, hence the 1e-6
    // tolerance after each reset.
    const QCPRange Whole = Frames->range();
    const QPoint Centre = Plot.graph(0)->keyAxis()->axisRect()->rect().center();

    Wheel(&Plot, Centre, 2);
    QVERIFY(Frames->range().size() < Whole.size() * 0.8);
    QTest::mouseDClick(&Plot, Qt::LeftButton, {}, Centre);
    QVERIFY(Near(Frames->range(), Whole, 1e-6));

    Drag(&Plot, Centre, Centre + QPoint(100, 0));
    QVERIFY(Frames->range().lower < Whole.lower - 10);
    // Dragging 100 pixels to the right must move the view earlier by more than 10 frames while its
    // width stays the same.
    QVERIFY(Near(QCPRange(Frames->range().size(), 0), QCPRange(Whole.size(), 0), 1e-6));
    QTest::mouseDClick(&Plot, Qt::LeftButton, {}, Centre);

    // The box corners are data coordinates turned into pixels; qRound loses up to half a pixel at
    // each corner, hence the tolerances of 3 frames and 15 values on the zoomed ranges.
    const QPoint From(qRound(Frames->coordToPixel(300)), qRound(Values->coordToPixel(3000)));
    const QPoint To(qRound(Frames->coordToPixel(500)), qRound(Values->coordToPixel(2000)));
    Drag(&Plot, From, To, Qt::ControlModifier);
    QVERIFY2(Near(Frames->range(), QCPRange(300, 500), 3),
             qPrintable(QString::number(Frames->range().lower)));
    QVERIFY(Near(Values->range(), QCPRange(2000, 3000), 15));
    QTest::mouseDClick(&Plot, Qt::LeftButton, {}, Centre);
    QVERIFY(Near(Frames->range(), Whole, 1e-6));

    // at(599) is the 600th point, as frames are numbered from 1.
    const auto Point = Plot.graph(0)->data()->at(599);  // frame 600
    const QPoint Over(qRound(Frames->coordToPixel(Point->key)),
                      qRound(Values->coordToPixel(Point->value)));
    // A line is read at the frame under the pointer, however far above it the pointer is.
    QTest::mouseMove(&Plot, Over - QPoint(0, 80));
    QVERIFY2(Window->Readout().startsWith("Frame 600 "), qPrintable(Window->Readout()));
    QTest::mouseMove(&Plot, Over);
    // The read-out puts two spaces between the frame and its time and three between fields, and
    // gives the value with one decimal.
    QVERIFY2(Window->Readout().startsWith(
                 QString("Frame 600  20:00:24.000 UT   signal − background %1 ADU")
                     .arg(Point->value, 0, 'f', 1)),
             qPrintable(Window->Readout()));
  }

  // The wheel zooms the frames; with Ctrl, or over the value axis, the values. Keys: + and -
  // zoom the frames, the arrows pan, Home resets; Esc and Ctrl+W close.
  void wheelAndKeys_data() {
    QTest::addColumn<int>("Action");
    // Keys and Values hold the codes that Change below must return for the frame axis and the
    // value axis.
    QTest::addColumn<int>("Keys");    // how the frames' range changes: 0 none, -1 narrower,
    QTest::addColumn<int>("Values");  // 1 moved later or higher, 2 moved earlier or lower
    // Action picks the case of the switch in wheelAndKeys.
    QTest::newRow("wheel") << 0 << -1 << 0;
    QTest::newRow("Ctrl+wheel") << 1 << 0 << -1;
    QTest::newRow("wheel on the value axis") << 2 << 0 << -1;
    QTest::newRow("+") << 3 << -1 << 0;
    QTest::newRow("-, then +") << 4 << 0 << 0;
    QTest::newRow("right arrow") << 5 << 1 << 0;
    QTest::newRow("left arrow") << 6 << 2 << 0;
    QTest::newRow("up arrow") << 7 << 0 << 1;
    QTest::newRow("+, then Home") << 8 << 0 << 0;
  }
  void wheelAndKeys() {
    QFETCH(int, Action);
    QFETCH(int, Keys);
    QFETCH(int, Values);
    const auto Window = OpenWindow(CosFigure(1200), "run.csv");
    QVERIFY(Window);
    TChartPlot& Plot = Window->Plot();
    QCPAxis* FrameAxis = Plot.graph(0)->keyAxis();
    QCPAxis* ValueAxis = Plot.graph(0)->valueAxis();
    const QRect Area = FrameAxis->axisRect()->rect();
    const QCPRange FramesBefore = FrameAxis->range(), ValuesBefore = ValueAxis->range();
    switch (Action) {
      case 0:
        Wheel(&Plot, Area.center(), 2);
        break;
      case 1:
        Wheel(&Plot, Area.center(), 2, Qt::ControlModifier);
        break;
      case 2:
        // 20 pixels left of the axis rect lands over the left value axis, where the wheel zooms
        // the values.
        Wheel(&Plot, QPoint(Area.left() - 20, Area.center().y()), 2);
        break;
      case 3:
        QTest::keyClick(Window.get(), Qt::Key_Plus);
        break;
      case 4:
        QTest::keyClick(Window.get(), Qt::Key_Minus);
        // Minus must first widen the frames by more than 10 %; the row then expects plus to bring
        // the range back within 5 % of where it began.
        QVERIFY(FrameAxis->range().size() > FramesBefore.size() * 1.1);
        QTest::keyClick(Window.get(), Qt::Key_Plus);
        break;
      case 5:
        QTest::keyClick(Window.get(), Qt::Key_Right);
        break;
      case 6:
        QTest::keyClick(Window.get(), Qt::Key_Left);
        break;
      case 7:
        QTest::keyClick(Window.get(), Qt::Key_Up);
        break;
      case 8:
        QTest::keyClick(Window.get(), Qt::Key_Plus);
        // Plus must narrow first, so the Home key has a zoom to undo.
        QVERIFY(FrameAxis->range().size() < FramesBefore.size() * 0.9);
        QTest::keyClick(Window.get(), Qt::Key_Home);
        break;
    }
    const auto Change = [](QCPRange Before, QCPRange After) {
      // Narrowing is tested first, so a zoom whose lower end also moves reads as -1; with 0–1200
      // before and 100–1300 after, the size is kept and the lower end rose by 100, above the 60
      // margin, giving 1.
      if (After.size() < Before.size() * 0.95) return -1;
      if (After.lower > Before.lower + Before.size() * 0.05) return 1;
      if (After.lower < Before.lower - Before.size() * 0.05) return 2;
      return 0;
    };
    QCOMPARE(Change(FramesBefore, FrameAxis->range()), Keys);
    QCOMPARE(Change(ValuesBefore, ValueAxis->range()), Values);
    // Whatever the action, the hint label must still name Ctrl+wheel.
    QVERIFY(Window->findChild<QLabel*>("lblHint")->text().contains("Ctrl+wheel"));
  }

  void escapeAndCtrlWClose() {
    // Each key sequence gets its own window, since the first one is hidden by its key.
    for (const QKeySequence& Keys : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
      const auto Window = OpenWindow(CtsFigure(300), "run.csv");
      QVERIFY(Window);
      QTest::keySequence(Window.get(), Keys);
      QVERIFY(!Window->isVisible());
    }
  }

  // The window fits the screen's free area, whatever its size and place, with room above for its
  // title bar; on the test's screen too.
  void fitsTheScreen_data() {
    QTest::addColumn<QRect>("Available");
    QTest::addColumn<QSize>("Expected");
    QTest::newRow("1920×1080 at 100 %, task bar below")
        << QRect(0, 0, 1920, 1040) << QSize(1280, 800);
    QTest::newRow("1920×1080 at 150 %") << QRect(0, 0, 1280, 680) << QSize(1264, 632);
    QTest::newRow("1366×768, task bar below") << QRect(0, 0, 1366, 728) << QSize(1280, 680);
    QTest::newRow("1366×768, task bar at the left") << QRect(60, 0, 1306, 768) << QSize(1280, 720);
    QTest::newRow("second screen, right of the first")
        << QRect(1920, 24, 1280, 1000) << QSize(1264, 800);
  }
  void fitsTheScreen() {
    QFETCH(QRect, Available);
    QFETCH(QSize, Expected);
    // FittedChartWindow depends only on the wished size and the available rectangle, so each
    // screen layout is checked without such a screen; 1920×1040 gives 1280×800.
    const QRect Place =
        nocturo::charts::FittedChartWindow(nocturo::charts::kChartWindowWish, Available);
    QCOMPARE(Place.size(), Expected);
    // The frame: 8 pixels a side, and a title bar of 40 above.
    const QRect Framed(Place.topLeft(), Place.size() + QSize(16, 48));
    QVERIFY(Available.contains(Framed));
    QVERIFY(Place.height() <= Available.height() - 40);

    // The same rule is checked once more on the offscreen platform's own screen.
    const auto Window = OpenWindow(CtsFigure(300), "run.csv");
    QVERIFY(Window);
    const QRect Screen = Window->screen()->availableGeometry();
    QVERIFY(Screen.contains(QRect(Window->pos(), Window->size() + QSize(16, 48))));
  }

  // Export… asks for a name and writes the format of its extension; a name it cannot write is
  // told in a box that does not block the chart.
  void exportAction() {
    const auto Window = OpenWindow(CtsFigure(300), "run.csv");
    QVERIFY(Window);
    QString Answer;
    QString Offered;
    // Stands in for the file dialog: the lambda records the suggested name and returns Answer,
    // read by reference at each trigger.
    Window->SetExportPathAsker([&](QWidget*, const QString& Suggested) {
      Offered = Suggested;
      return Answer;
    });
    auto* Export = Window->findChild<QAction*>("actExport");
    QVERIFY(Export);
    Answer = InFolder("chart.svg");
    Export->trigger();
    // The suggestion is a PNG while the answer is an SVG, so the written format follows the
    // extension given, not the one suggested.
    QVERIFY(Offered.endsWith("/chart.png"));
    QVERIFY(SvgTexts(Answer).contains("Exposure 40.0 ms"));
    // A .gif name is refused: no file is written and the failure box appears.
    Answer = InFolder("chart.gif");
    Export->trigger();
    QVERIFY(!QFile::exists(Answer));
    auto* Box = Window->findChild<QMessageBox*>("boxExportFailed");
    // The box is already visible when trigger returns, so it was shown without blocking in a modal
    // loop.
    QVERIFY(Box && Box->isVisible());
    QVERIFY(Box->text().contains("the file name must end in .png, .pdf or .svg"));
  }

  // The name first offered is one the file dialog takes as one file: no quotes (which make it
  // read several names), no wildcards (which make it filter instead of save).
  void suggestedNameIsOneName_data() {
    QTest::addColumn<QString>("Input");
    QTest::addColumn<QString>("Offered");
    QTest::newRow("quotes") << "My run, \"Éva's\" Kalliope – 2025.csv"
                            << "My run, Éva's Kalliope – 2025_Chart.png";
    QTest::newRow("wildcards") << "night*1?[b].csv"
                               << "night_1__b__Chart.png";
    QTest::newRow("plain") << "run.csv"
                           << "run_Chart.png";
  }
  void suggestedNameIsOneName() {
    QFETCH(QString, Input);
    QFETCH(QString, Offered);
    const QString Csv = InFolder(Input);
    // The window is opened with no parent; QPointer only watches it, and the test closes it at the
    // end.
    QPointer<TChartWindow> Window = nocturo::charts::OpenRunChart(
        nullptr, nocturo::DescriptorOf(nocturo::TCheckKind::Timestamps), CtsFigure(300), Csv);
    QString Asked;
    Window->SetExportPathAsker([&](QWidget*, const QString& Suggested) {
      Asked = Suggested;
      return QString();
    });
    Window->findChild<QAction*>("actExport")->trigger();
    // The offer is the CSV's base name plus "_Chart.png" in the same folder: double quotes are
    // dropped while apostrophes stay, and each of * ? [ ] becomes '_', so "night*1?[b]" turns into
    // "night_1__b_" before the suffix.
    QCOMPARE(Asked, InFolder(Offered));
    Window->close();
  }

  // Degenerate runs open, draw and export, with a note saying what is missing.
  void degenerateFiguresCarryANote_data() {
    QTest::addColumn<TChartFigure>("Figure");
    QTest::addColumn<QString>("Note");
    nocturo::TCosFigure AllSetAside = CosFigure(20, {});
    // Every value and every level is NaN, so no frame is kept.
    for (double& Value : AllSetAside.Values) Value = kNaN;
    AllSetAside.Mean = AllSetAside.Threshold2Sigma = AllSetAside.Threshold3Sigma =
        AllSetAside.Occulted = kNaN;
    nocturo::TCosFigure Infinite = CosFigure(200);
    Infinite.Values[10] = kInf;
    Infinite.Values[11] = -kInf;
    // A timestamps figure with no interval, only the unreadable frames 2, 3 and 4.
    nocturo::TCtsFigure OnlyUnreadable;
    OnlyUnreadable.ExposureMs = 40;
    OnlyUnreadable.UnreadableFrames = {2, 3, 4};
    // Failed serves two rows, each looking for one of the notes this figure raises.
    nocturo::TAqdFigure Failed = AqdFigure(3, 800, true);

    // Default-constructed figures stand for runs with no data at all.
    QTest::newRow("no data row") << TChartFigure(nocturo::TCosFigure{}) << "No kept frame";
    QTest::newRow("every row set aside") << TChartFigure(AllSetAside) << "No kept frame";
    QTest::newRow("one frame") << TChartFigure(CosFigure(1)) << "One kept frame only";
    QTest::newRow("infinite values") << TChartFigure(Infinite) << "2 values are not finite numbers";
    QTest::newRow("no interval") << TChartFigure(nocturo::TCtsFigure{}) << "No interval to draw";
    QTest::newRow("only unreadable times")
        << TChartFigure(OnlyUnreadable) << "No time could be read";
    QTest::newRow("one LED failed") << TChartFigure(Failed) << "LED 2: no pulse found";
    QTest::newRow("no regression") << TChartFigure(Failed) << "No regression line";
    QTest::newRow("no LED") << TChartFigure(nocturo::TAqdFigure{}) << "No delay to draw";
  }
  void degenerateFiguresCarryANote() {
    QFETCH(TChartFigure, Figure);
    QFETCH(QString, Note);
    const auto Window = OpenWindow(Figure, "odd.csv");
    QVERIFY(Window);
    // The notes are joined with newlines so a note is matched whole; the failure message joins
    // them with " | " to show them all.
    QVERIFY2(Window->Plot().Notes().join('\n').contains(Note),
             qPrintable(Window->Plot().Notes().join(" | ")));
    const QString Png = InFolder("odd.png");
    QCOMPARE(Window->ExportTo(Png), QString());
    // Even a degenerate chart exports to a readable image.
    QVERIFY(!QImage(Png).isNull());
    // The mouse over an empty chart reads nothing and breaks nothing.
    QTest::mouseMove(&Window->Plot(), Window->Plot().rect().center());
    QTest::mouseDClick(&Window->Plot(), Qt::LeftButton, {}, Window->Plot().rect().center());
  }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot as a
// test.
QTEST_MAIN(TChartWindowTest)
#include "chart_window_test.moc"
