#include <algorithm>
#include <cmath>

#include "charts/chart_checks.h"
#include "charts/chart_marks.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

namespace {

const QColor kLedColours[] = {kBlue, kOrange, kGreen};
const QCPScatterStyle::ScatterShape kLedShapes[] = {
    QCPScatterStyle::ssDisc, QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle};

// The lit rows of the pulses used and of those left out, found by their frame numbers among the
// signal's keys.
struct TLitRows {
  TSeries Kept, Left;
  std::size_t KeptCount = 0, LeftCount = 0;  // pulses
};

TLitRows LitRows(const TAqdLedFigure& Led, const TSeries& Signal) {
  TLitRows Lit;
  const bool Sorted = std::is_sorted(Signal.Keys.begin(), Signal.Keys.end());
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    (Pulse.Kept ? Lit.KeptCount : Lit.LeftCount) += 1;
    TSeries& Into = Pulse.Kept ? Lit.Kept : Lit.Left;
    if (Sorted) {
      auto It = std::lower_bound(Signal.Keys.begin(), Signal.Keys.end(), Pulse.FirstFrame);
      for (; It != Signal.Keys.end() && *It <= Pulse.LastFrame; ++It)
        Into.Add(*It, Signal.Values[It - Signal.Keys.begin()]);
    } else {
      for (qsizetype Index = 0; Index < Signal.Keys.size(); ++Index)
        if (Signal.Keys[Index] >= Pulse.FirstFrame && Signal.Keys[Index] <= Pulse.LastFrame)
          Into.Add(Signal.Keys[Index], Signal.Values[Index]);
    }
  }
  return Lit;
}

void DrawLedSignal(TChartCanvas& Canvas, const TAqdLedFigure& Led, int Row) {
  const QString Name = QStringLiteral("LED %1").arg(Led.Led);
  QCPAxisRect* Rect = Canvas.AddArea(Canvas.Body(), Row, 0,
                                     {.KeyLabel = QStringLiteral("Frame"),
                                      .ValueLabel = QStringLiteral("%1 signal (ADU)").arg(Name),
                                      .ValueUnit = QStringLiteral("ADU")});
  const std::size_t Rows = std::min(Led.Frames.size(), Led.Signal.size());
  TSeries Signal;
  Signal.Reserve(Rows);
  for (std::size_t Index = 0; Index < Rows; ++Index)
    Signal.Add(Led.Frames[Index], Led.Signal[Index]);
  QCPGraph* Line = Canvas.AddGraph(Rect, Name + QStringLiteral(" signal"),
                                   Name + QStringLiteral(" signal"), Signal);
  Line->setPen(LinePen(kBlue, 1));

  const TLitRows Lit = LitRows(Led, Signal);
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
  if (!Led.Error.empty())
    Canvas.AddNote(Rect, Name + QStringLiteral(": ") + QString::fromStdString(Led.Error));
  else if (!std::isfinite(Led.Threshold) && !Values.Empty())
    Canvas.AddNote(Rect, Name + QStringLiteral(": no threshold found"));
  if (Signal.NotFinite > 0) Canvas.AddNote(Rect, NotFiniteNote(Signal.NotFinite));
}

void DrawDelays(TChartCanvas& Canvas, const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect = Canvas.AddArea(&Row, 0, 0,
                                     {.KeyLabel = QStringLiteral("Time in the recording (s)"),
                                      .ValueLabel = QStringLiteral("Delay (ms)"),
                                      .KeyName = QStringLiteral("Time"),
                                      .KeyUnit = QStringLiteral("s"),
                                      .ValueUnit = QStringLiteral("ms")});
  TSpan Times, Delays;
  std::size_t Drawn = 0, NotFinite = 0;
  for (const TAqdLedFigure& Led : Figure.Leds) {
    TSeries Series;
    const std::size_t Count = std::min(Led.PulseTimes.size(), Led.PulseDelaysMs.size());
    for (std::size_t Index = 0; Index < Count; ++Index)
      Series.Add(Led.PulseTimes[Index], Led.PulseDelaysMs[Index]);
    Times.AddAll(Series.Keys);
    Delays.AddAll(Series.Values);
    Drawn += static_cast<std::size_t>(Series.Keys.size()) - Series.NotFinite;
    NotFinite += Series.NotFinite;
    if (Series.Keys.isEmpty()) continue;
    const int Colour = std::clamp(Led.Led - 1, 0, 2);
    QCPGraph* Graph = Canvas.AddGraph(Rect, QStringLiteral("LED %1 delays").arg(Led.Led),
                                      QStringLiteral("LED %1 delay").arg(Led.Led), Series);
    SetScatter(Graph, kLedShapes[Colour], kLedColours[Colour], 6);
  }
  Canvas.SetRanges(Rect, Times.Padded(0.02), Delays.Padded(0.1));
  Canvas.AddLegend(Rect);
  if (Drawn == 0) Canvas.AddNote(Rect, QStringLiteral("No delay to draw"));
  if (NotFinite > 0) Canvas.AddNote(Rect, NotFiniteNote(NotFinite));
}

void DrawRegression(TChartCanvas& Canvas, const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect = Canvas.AddArea(&Row, 0, 1,
                                     {.KeyLabel = QStringLiteral("Image line"),
                                      .ValueLabel = QStringLiteral("Mean delay (ms)"),
                                      .ValueUnit = QStringLiteral("ms")});
  TSeries Means;
  const std::size_t Count = std::min(Figure.LineY.size(), Figure.MeanDelayMs.size());
  for (std::size_t Index = 0; Index < Count; ++Index)
    Means.Add(Figure.LineY[Index], Figure.MeanDelayMs[Index]);
  QCPGraph* Points = Canvas.AddGraph(Rect, QStringLiteral("Mean delay of each LED"),
                                     QStringLiteral("mean delay"), Means);
  SetScatter(Points, QCPScatterStyle::ssDiamond, kBlue, 10);

  TSpan Lines, Delays;
  Lines.AddAll(Means.Keys);
  Delays.AddAll(Means.Values);
  const QCPRange LineRange = Lines.Padded(0.15);
  if (std::isfinite(Figure.Slope) && std::isfinite(Figure.Intercept)) {
    const double Lower = LineRange.lower, Upper = LineRange.upper;
    TSeries Fit;
    Fit.Add(Lower, Figure.Intercept + Figure.Slope * Lower);
    Fit.Add(Upper, Figure.Intercept + Figure.Slope * Upper);
    Delays.AddAll(Fit.Values);
    QCPGraph* FitLine = Canvas.AddGraph(
        Rect,
        QStringLiteral("Delay = %1 × line %2 %3 ms")
            .arg(QString::number(Figure.Slope, 'f', 4), Figure.Intercept < 0 ? "−" : "+",
                 QString::number(std::abs(Figure.Intercept), 'f', 2)),
        QStringLiteral("fitted delay"), Fit);
    FitLine->setPen(LinePen(kVermilion, 1.6, Qt::DashLine));
  } else {
    Canvas.AddNote(Rect, QStringLiteral("No regression line: it needs three LEDs with a delay"));
  }
  Canvas.SetRanges(Rect, LineRange, Delays.Padded(0.15));
  Canvas.AddLegend(Rect);
}

}  // namespace

void DrawAcquisitionDelay(TChartCanvas& Canvas, const TAqdFigure& Figure) {
  int Row = 0;
  for (const TAqdLedFigure& Led : Figure.Leds) DrawLedSignal(Canvas, Led, Row++);
  // The delays, and with three LEDs the regression beside them, in the bottom row.
  auto* Bottom = new QCPLayoutGrid;
  Canvas.Body()->addElement(Row, 0, Bottom);
  Canvas.Body()->setRowStretchFactor(Row, 1.4);
  DrawDelays(Canvas, Figure, *Bottom);
  if (Figure.Leds.size() >= 3 || !Figure.LineY.empty()) DrawRegression(Canvas, Figure, *Bottom);
}

}  // namespace nocturo::charts
