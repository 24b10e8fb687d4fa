/*
 * Draws the acquisition-delay figure. It stacks one panel per LED showing its signal, threshold
 * and the lit rows of used and left-out pulses. Below them a row holds the delays against time in
 * the recording and, with three or more LEDs or any line positions, the mean delay per image line
 * with its fitted line. DrawAcquisitionDelay draws the LED panels first because LinkAlongRecording
 * needs their frame axes. Frames map to times through TKeyClock, built either from the rows' own
 * times or from the kept pulses' frames and times (PulseClock), and that clock is what lets a
 * delay's time and an LED's frame pan together.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "charts/chart_checks.h"
#include "charts/chart_clock.h"
#include "charts/chart_graph.h"
#include "charts/chart_link.h"
#include "charts/chart_marks.h"
#include "charts/chart_parts.h"
#include "charts/chart_readout.h"

namespace nocturo::charts {

namespace {

// Indexed by the LED number minus one, clamped to 0..2 in DrawDelays, so any LED past the third
// takes the third colour and shape.
const QColor kLedColours[] = {kBlue, kOrange, kGreen};
const QCPScatterStyle::ScatterShape kLedShapes[] = {
    QCPScatterStyle::ssDisc, QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle};

// A click on a delay centres the LEDs on a view of at most this many pulses.
constexpr double kPulsesInView = 10;

// The lit rows of the pulses used and of those left out, found by their frame numbers among the
// signal's keys.
struct TLitRows {
  TSeries Kept, Left;
  std::size_t KeptCount = 0, LeftCount = 0;  // pulses
};

// For each pulse, collects the signal points whose frame lies in [FirstFrame, LastFrame]. With
// sorted keys, lower_bound jumps to the first point at or after FirstFrame and the walk stops past
// LastFrame, so a pulse costs a search plus its own points. Unsorted keys are tested one by one
// against every pulse. A point inside two pulses is added twice.
TLitRows LitRows(const TAqdLedFigure& Led, const TSeries& Signal) {
  TLitRows Lit;
  const QVector<QCPGraphData>& Points = Signal.Points;
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    (Pulse.Kept ? Lit.KeptCount : Lit.LeftCount) += 1;
    TSeries& Into = Pulse.Kept ? Lit.Kept : Lit.Left;
    const auto Inside = [&Pulse](const QCPGraphData& Point) {
      return Point.key >= Pulse.FirstFrame && Point.key <= Pulse.LastFrame;
    };
    if (Signal.Sorted) {
      auto It = std::lower_bound(
          Points.begin(), Points.end(), Pulse.FirstFrame,
          [](const QCPGraphData& Point, double Frame) { return Point.key < Frame; });
      for (; It != Points.end() && It->key <= Pulse.LastFrame; ++It) Into.Add(It->key, It->value);
    } else {
      for (const QCPGraphData& Point : Points)
        if (Inside(Point)) Into.Add(Point.key, Point.value);
    }
  }
  return Lit;
}

// Where each delay was measured: the time of a kept pulse in the recording and its middle frame,
// sorted by time; from these the delays' times map to frames and back.
struct TPulsePlace {
  double Time, Frame;
};

// PulseTimes holds one time per kept pulse, in pulse order, so the k-th kept pulse takes the k-th
// time. Kept pulses beyond its length are skipped. A pulse over frames 100 to 104 is placed at
// frame 102.
std::vector<TPulsePlace> PulsePlaces(const TAqdLedFigure& Led) {
  std::vector<TPulsePlace> Places;
  std::size_t Kept = 0;
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    if (!Pulse.Kept || Kept >= Led.PulseTimes.size()) continue;
    Places.push_back({Led.PulseTimes[Kept++], (Pulse.FirstFrame + Pulse.LastFrame) / 2});
  }
  return Places;
}

// The map from frames to Origin plus the seconds into the recording, through every LED's kept
// pulses: with Origin 0 the delays' times, with the first row's time of day the frames' (where
// the rows' own times are not in the figure).
std::shared_ptr<const TKeyClock> PulseClock(const TAqdFigure& Figure, double Origin) {
  // A non-finite origin would make every time non-finite, so no clock is made.
  if (!std::isfinite(Origin)) return nullptr;
  std::vector<std::pair<double, double>> Pairs;
  for (const TAqdLedFigure& Led : Figure.Leds) {
    std::size_t Kept = 0;
    for (const TAqdFigurePulse& Pulse : Led.Pulses)
      if (Pulse.Kept && Kept < Led.PulseTimes.size())
        Pairs.emplace_back(Pulse.FirstFrame, Origin + Led.PulseTimes[Kept++]);
  }
  // The pulses of different LEDs interleave in frames, so the pairs are sorted by frame (then
  // time) to give the clock increasing frames.
  std::sort(Pairs.begin(), Pairs.end());
  std::vector<double> Frames, Times;
  for (const auto& [Frame, Time] : Pairs) {
    Frames.push_back(Frame);
    Times.push_back(Time);
  }
  // A single pair cannot set a frame-to-time map. The null this returns is ignored by SetClock.
  return Frames.size() >= 2 ? std::make_shared<const TKeyClock>(Frames, Times) : nullptr;
}

// Adds the panel in Row of the body. Only the Last panel keeps frame tick labels and the axis
// title. The rect is returned so LinkAlongRecording can tie its frame axis to the others.
QCPAxisRect* DrawLedSignal(TChartCanvas& Canvas, const TAqdFigure& Figure, const TAqdLedFigure& Led,
                           int Row, bool Last) {
  const QString Name = QStringLiteral("LED %1").arg(Led.Led);
  // The stacked panels show the same frames: the lowest labels them.
  QCPAxisRect* Rect = Canvas.AddArea(Canvas.Body(), Row, 0,
                                     {.KeyLabel = Last ? QStringLiteral("Frame") : QString(),
                                      .ValueLabel = QStringLiteral("%1 (ADU)").arg(Name),
                                      .KeyName = QStringLiteral("Frame"),
                                      .ValueUnit = QStringLiteral("ADU"),
                                      .AlongRecording = true});
  if (!Last) Rect->axis(QCPAxis::atBottom)->setTickLabels(false);
  // Only entries present in both Frames and Signal are drawn.
  const std::size_t Rows = std::min(Led.Frames.size(), Led.Signal.size());
  TSeries Signal;
  Signal.Reserve(Rows);
  for (std::size_t Index = 0; Index < Rows; ++Index)
    Signal.Add(Led.Frames[Index], Led.Signal[Index]);
  TChartGraph* Line = Canvas.AddGraph(Rect, Name + QStringLiteral(" signal"),
                                      Name + QStringLiteral(" signal"), Signal);
  Line->setPen(LinePen(kBlue, 1));
  Line->SetZoomMarker(QCPScatterStyle(QCPScatterStyle::ssDisc, kBlue, 4));
  // One time per frame gives an exact clock through the rows' own times. Otherwise the clock runs
  // through the kept pulses from the first row's time of day and is marked not exact.
  if (Figure.Times.size() == Led.Frames.size())
    Canvas.SetClock(Rect, std::make_shared<const TKeyClock>(Led.Frames, Figure.Times));
  else
    Canvas.SetClock(Rect, PulseClock(Figure, Figure.FirstRowSeconds), false);

  const TLitRows Lit = LitRows(Led, Signal);
  // With no pulses, no used or left-out graph is added, so the legend shows only the signal.
  if (!Led.Pulses.empty()) {
    QCPGraph* KeptGraph =
        Canvas.AddGraph(Rect, QStringLiteral("Pulses used, %1").arg(CountText(Lit.KeptCount)),
                        QStringLiteral("lit, pulse used"), Lit.Kept);
    SetScatter(KeptGraph, QCPScatterStyle::ssDisc, kGreen, 5);
    QCPGraph* LeftGraph = Canvas.AddGraph(
        Rect, QStringLiteral("First and last pulses, left out, %1").arg(CountText(Lit.LeftCount)),
        QStringLiteral("lit, pulse left out"), Lit.Left);
    SetScatter(LeftGraph, QCPScatterStyle::ssCross, kVermilion, 8);
  }

  // The threshold joins the value span so its dashed line stays in view even when it lies above
  // every sample.
  TSpan Values, Frames;
  Values.AddAll(Led.Signal);
  Values.Add(Led.Threshold);
  Frames.AddAll(Led.Frames);
  Canvas.SetRanges(Rect, Frames.Padded(0.01), Values.Padded(0.08));
  auto* Levels = new TLevelLines(&Canvas.Plot(), Rect, true);
  Levels->AddLevel(Led.Threshold, QStringLiteral("Threshold %1").arg(Value1(Led.Threshold)),
                   LinePen(kOrange, 1.6, Qt::DashLine));
  Canvas.AddLegend(Rect);

  if (Values.Empty()) Canvas.AddNote(Rect, Name + QStringLiteral(": no signal to draw"));
  // An LED error note takes the place of the missing-threshold note.
  if (!Led.Error.empty())
    Canvas.AddNote(Rect, Name + QStringLiteral(": ") + QString::fromStdString(Led.Error));
  else if (!std::isfinite(Led.Threshold) && !Values.Empty())
    Canvas.AddNote(Rect, Name + QStringLiteral(": no threshold found"));
  if (Signal.NotFinite > 0) Canvas.AddNote(Rect, NotFiniteNote(Signal.NotFinite));
  return Rect;
}

// Each LED's number and the places of its delays.
using TLedPlaces = std::vector<std::pair<int, std::vector<TPulsePlace>>>;

// The LEDs' views centred on the pulse of the delay under Position, at most kPulsesInView
// pulses wide.
bool CentreOnPulse(const TChartArea& Delays, QPointF Position, const TLedPlaces& Leds,
                   QCPAxis* LedFrames) {
  // The delay graph's keys are the same PulseTimes values that PulsePlaces copied, so exact
  // equality finds the pulse. The LED is read from the "Led" property that DrawDelays sets on each
  // graph.
  const std::optional<TNearPoint> Point = NearestPoint(Delays, Position);
  if (!Point) return false;
  const int Led = Point->Plottable->property("Led").toInt();
  for (const auto& [Number, Places] : Leds) {
    if (Number != Led) continue;
    const auto Found = std::find_if(Places.begin(), Places.end(), [&Point](const TPulsePlace& P) {
      return P.Time == Point->Key;
    });
    if (Found == Places.end()) return false;
    // Mean frame step between kept pulses. Eleven places from frame 50 to 1050 give 100 frames, so
    // the view is 1000 frames wide. With fewer than two places, 25 frames is assumed.
    const double Spacing = Places.size() >= 2 ? (Places.back().Frame - Places.front().Frame) /
                                                    double(Places.size() - 1)
                                              : 25;
    // The width never exceeds the current range, so a click only zooms in or recentres.
    const double Width = std::min(LedFrames->range().size(), kPulsesInView * Spacing);
    LedFrames->setRange(Found->Frame - Width / 2, Found->Frame + Width / 2);
    return true;
  }
  return false;
}

// Draws one scatter per LED, pairing times and delays up to the shorter list. Drawn counts finite
// points across all LEDs, so the "No delay to draw" note appears only when no LED has one.
QCPAxisRect* DrawDelays(TChartCanvas& Canvas, const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect = Canvas.AddArea(&Row, 0, 0,
                                     {.KeyLabel = QStringLiteral("Time in the recording (s)"),
                                      .ValueLabel = QStringLiteral("Delay (ms)"),
                                      .KeyName = QStringLiteral("Time"),
                                      .KeyUnit = QStringLiteral("s"),
                                      .ValueUnit = QStringLiteral("ms"),
                                      .AlongRecording = true});
  TSpan Times, Delays;
  std::size_t Drawn = 0, NotFinite = 0;
  for (const TAqdLedFigure& Led : Figure.Leds) {
    TSeries Series;
    const std::size_t Count = std::min(Led.PulseTimes.size(), Led.PulseDelaysMs.size());
    for (std::size_t Index = 0; Index < Count; ++Index)
      Series.Add(Led.PulseTimes[Index], Led.PulseDelaysMs[Index]);
    Times.AddKeys(Series.Points);
    Delays.AddValues(Series.Points);
    Drawn += Series.Size() - Series.NotFinite;
    NotFinite += Series.NotFinite;
    if (Series.Empty()) continue;
    // Keeps the index inside the three-entry colour and shape tables.
    const int Colour = std::clamp(Led.Led - 1, 0, 2);
    QCPGraph* Graph = Canvas.AddGraph(Rect, QStringLiteral("LED %1 delays").arg(Led.Led),
                                      QStringLiteral("LED %1 delay").arg(Led.Led), Series);
    Graph->setProperty("Led", Led.Led);
    SetScatter(Graph, kLedShapes[Colour], kLedColours[Colour], 6);
  }
  Canvas.SetRanges(Rect, Times.Padded(0.02), Delays.Padded(0.1));
  // The delay's time of day is its time in the recording from the first row's.
  if (std::isfinite(Figure.FirstRowSeconds))
    Canvas.SetClock(Rect,
                    std::make_shared<const TKeyClock>(std::vector<double>{0},
                                                      std::vector<double>{Figure.FirstRowSeconds}),
                    false);
  Canvas.AddLegend(Rect);
  if (Drawn == 0) Canvas.AddNote(Rect, QStringLiteral("No delay to draw"));
  if (NotFinite > 0) Canvas.AddNote(Rect, NotFiniteNote(NotFinite));
  return Rect;
}

// "Delay = 0.0205 × line + 8.93 ms, R² = 0.9991"
QString FitText(const TAqdFigure& Figure) {
  QString Text = QStringLiteral("Delay = %1 × line %2 %3 ms")
                     .arg(QString::number(Figure.Slope, 'f', 4), Figure.Intercept < 0 ? "−" : "+",
                          QString::number(std::abs(Figure.Intercept), 'f', 2));
  if (std::isfinite(Figure.RSquared))
    Text += QStringLiteral(", R² = %1").arg(QString::number(Figure.RSquared, 'f', 4));
  return Text;
}

// Each LED's spread about its mean delay: the standard deviation of its delays, by the LED of each
// point; none for a request of an earlier version, which does not say which LED a point is.
QVector<double> Spreads(const TAqdFigure& Figure, std::size_t Count) {
  if (Figure.LineLeds.size() != Count) return {};
  QVector<double> Spread;
  for (const int Number : Figure.LineLeds) {
    double Value = std::nan("");
    for (const TAqdLedFigure& Led : Figure.Leds)
      if (Led.Led == Number) Value = Led.DelayStdDevMs;
    Spread.append(Value);
  }
  return Spread;
}

// Fills column 1 of the bottom row, beside the delays.
void DrawRegression(TChartCanvas& Canvas, const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect = Canvas.AddArea(&Row, 0, 1,
                                     {.KeyLabel = QStringLiteral("Image line"),
                                      .ValueLabel = QStringLiteral("Mean delay (ms)"),
                                      .ValueUnit = QStringLiteral("ms")});
  // The points in line order, as the error bars take them.
  const std::size_t Count = std::min(Figure.LineY.size(), Figure.MeanDelayMs.size());
  const QVector<double> Spread = Spreads(Figure, Count);
  std::vector<std::size_t> Order(Count);
  for (std::size_t Index = 0; Index < Count; ++Index) Order[Index] = Index;
  // The stable sort orders points by image line. Spread is still read through the original Index,
  // so each error stays with its own point.
  std::stable_sort(Order.begin(), Order.end(), [&Figure](std::size_t A, std::size_t B) {
    return Figure.LineY[A] < Figure.LineY[B];
  });
  TSeries Means;
  QVector<double> Errors;
  TSpan Lines, Delays;
  for (const std::size_t Index : Order) {
    Means.Add(Figure.LineY[Index], Figure.MeanDelayMs[Index]);
    if (Spread.isEmpty()) continue;
    const double Error = std::isfinite(Spread[Index]) ? Spread[Index] : 0;
    Errors.append(Error);
    Delays.Add(Figure.MeanDelayMs[Index] - Error);
    Delays.Add(Figure.MeanDelayMs[Index] + Error);
  }
  // Spread is either empty or one value per point, so error bars appear only when every point has
  // one and there is at least one point.
  const bool WithSpread =
      static_cast<std::size_t>(Errors.size()) == Means.Size() && !Errors.isEmpty();
  QCPGraph* Points =
      Canvas.AddGraph(Rect,
                      WithSpread ? QStringLiteral("Mean delay of each LED ± its standard deviation")
                                 : QStringLiteral("Mean delay of each LED"),
                      QStringLiteral("mean delay"), Means);
  SetScatter(Points, QCPScatterStyle::ssDiamond, kBlue, 10);
  if (WithSpread) {
    auto* Bars = new QCPErrorBars(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
    Bars->setDataPlottable(Points);
    Bars->setData(Errors);
    Bars->setPen(LinePen(kBlue, 1.4));
    Bars->setWhiskerWidth(10);
  }

  Lines.AddKeys(Means.Points);
  Delays.AddValues(Means.Points);
  const QCPRange LineRange = Lines.Padded(0.15);
  if (std::isfinite(Figure.Slope) && std::isfinite(Figure.Intercept)) {
    const double Lower = LineRange.lower, Upper = LineRange.upper;
    TSeries Fit;
    Fit.Add(Lower, Figure.Intercept + Figure.Slope * Lower);
    Fit.Add(Upper, Figure.Intercept + Figure.Slope * Upper);
    Delays.AddValues(Fit.Points);
    QCPGraph* FitLine = Canvas.AddGraph(Rect, FitText(Figure), QStringLiteral("fitted delay"), Fit);
    FitLine->setPen(LinePen(kVermilion, 1.6, Qt::DashLine));
  } else {
    Canvas.AddNote(Rect, QStringLiteral("No regression line: it needs three LEDs with a delay"));
  }
  Canvas.SetRanges(Rect, LineRange, Delays.Padded(0.15));
  Canvas.AddLegend(Rect);
}

// The LEDs' frames and the delays' times pan and zoom together; a click on a delay centres the
// LEDs on its pulse.
void LinkAlongRecording(TChartCanvas& Canvas, const TAqdFigure& Figure,
                        const std::vector<QCPAxisRect*>& LedRects, QCPAxisRect* DelayRect) {
  // The LED frame axes are linked directly. The delay time axis joins through a clock with Origin
  // 0, which is seconds into the recording. Without that clock the frames stay linked but the
  // times do not.
  if (LedRects.empty()) return;
  TKeyLink& Link = Canvas.AddLink();
  for (QCPAxisRect* Rect : LedRects) Link.Add(Rect->axis(QCPAxis::atBottom));
  QCPAxis* Frames = LedRects.front()->axis(QCPAxis::atBottom);
  const std::shared_ptr<const TKeyClock> Map = PulseClock(Figure, 0);
  if (!Map) return;
  QCPAxis* Times = DelayRect->axis(QCPAxis::atBottom);
  Link.Add(Times, Map);
  // The delays start at the stretch the LEDs show, and a reset brings both back to it.
  const TChartArea* Delays = Canvas.AreaOf(DelayRect);
  // The delay axis is set to the time equivalent of the frames shown. SetRanges records that range
  // as the area's own, which is the range a reset returns to.
  Link.Suspend(true);
  Canvas.SetRanges(DelayRect, Link.RangeFor(Times, Frames->range()), Delays->ValueRange);
  Link.Suspend(false);
  // Places is shared with the click handler so it lives as long as the handler. The area is looked
  // up again on each click because AreaOf can find none after the canvas is cleared.
  auto Places = std::make_shared<TLedPlaces>();
  for (const TAqdLedFigure& Led : Figure.Leds) Places->emplace_back(Led.Led, PulsePlaces(Led));
  Canvas.SetClick(DelayRect, [&Canvas, DelayRect, Frames, Places](QPointF At) {
    const TChartArea* Area = Canvas.AreaOf(DelayRect);
    return Area && CentreOnPulse(*Area, At, *Places, Frames);
  });
}

}  // namespace

// Entry point. Row numbers the LED panels top down, and the next row holds the delays and
// regression.
void DrawAcquisitionDelay(TChartCanvas& Canvas, const TAqdFigure& Figure) {
  int Row = 0;
  std::vector<QCPAxisRect*> LedRects;
  for (const TAqdLedFigure& Led : Figure.Leds) {
    const bool Last = Row + 1 == static_cast<int>(Figure.Leds.size());
    LedRects.push_back(DrawLedSignal(Canvas, Figure, Led, Row++, Last));
  }
  // The delays, and with three LEDs the regression beside them, in the bottom row.
  auto* Bottom = new QCPLayoutGrid;
  Canvas.Body()->addElement(Row, 0, Bottom);
  // The bottom row gets 1.4 times the stretch of the other rows.
  Canvas.Body()->setRowStretchFactor(Row, 1.4);
  QCPAxisRect* DelayRect = DrawDelays(Canvas, Figure, *Bottom);
  // The regression is drawn with three or more LEDs, or whenever line positions exist.
  if (Figure.Leds.size() >= 3 || !Figure.LineY.empty()) DrawRegression(Canvas, Figure, *Bottom);
  LinkAlongRecording(Canvas, Figure, LedRects, DelayRect);
}

}  // namespace nocturo::charts
