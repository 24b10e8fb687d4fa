/*
 * Draws the detectability figure: a panel for the recording's light curve, present only when there
 * is one, above four panels for the simulation. Those four show detection probability against
 * duration, the noise threshold and event depth against duration, a histogram of the noise-only
 * statistic, and one simulated observation. DetChartPoints flattens the outcome's duration rows
 * into parallel vectors for the first two panels. Straight-line and rectangle items have no legend
 * entry of their own, so each one is paired with an empty graph drawn with the same pen or brush.
 * DrawDetectabilityPanels builds each panel in a cell with a row left above it, draws it, and adds
 * every legend once all drawing is done.
 */
#include "charts/chart_detectability.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "charts/chart_parts.h"
#include "checks/detectability/detectability_report.h"

namespace nocturo::charts {

namespace {

QVector<double> Vector(const std::vector<double>& Values) {
  return QVector<double>(Values.begin(), Values.end());
}

QCPGraph* AddLine(QCustomPlot& Plot, QCPAxisRect* Rect, const QString& Name, const QPen& Pen,
                  const QVector<double>& Keys, const QVector<double>& Values) {
  // The graph uses the rect's bottom and left axes. Passing true tells QCustomPlot the keys are
  // already sorted, so callers supply rising keys.
  QCPGraph* Graph = Plot.addGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  Graph->setPen(Pen);
  Graph->setData(Keys, Values, true);
  return Graph;
}

// A vertical line at Key across the whole of Rect (its ends are two points on it).
void AddMark(QCustomPlot& Plot, QCPAxisRect* Rect, double Key, const QPen& Pen) {
  // A straight-line item runs endlessly through its two points, so (Key, 0) and (Key, 1) give a
  // full-height vertical line whatever the value range; clipping keeps it inside Rect.
  auto* Line = new QCPItemStraightLine(&Plot);
  Line->setClipAxisRect(Rect);
  Line->setPen(Pen);
  for (QCPItemPosition* End : {Line->point1, Line->point2})
    End->setAxes(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Line->point1->setCoords(Key, 0);
  Line->point2->setCoords(Key, 1);
}

// A horizontal line at Value across the whole of Rect.
void AddLevel(QCustomPlot& Plot, QCPAxisRect* Rect, double Value, const QPen& Pen) {
  auto* Line = new QCPItemStraightLine(&Plot);
  Line->setClipAxisRect(Rect);
  Line->setPen(Pen);
  for (QCPItemPosition* End : {Line->point1, Line->point2})
    End->setAxes(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  // Two points one key apart at the same value give an endless horizontal line.
  Line->point1->setCoords(0, Value);
  Line->point2->setCoords(1, Value);
}

// A legend entry for a mark: an empty graph drawn with its pen.
void NameMark(QCustomPlot& Plot, QCPAxisRect* Rect, const QString& Name, const QPen& Pen) {
  // With no data nothing is drawn; only the legend entry shows the pen.
  AddLine(Plot, Rect, Name, Pen, {}, {});
}

void DrawProbability(QCustomPlot& Plot, QCPAxisRect* Rect, const TDetOutcome& Outcome,
                     const TDetChartPoints& Points) {
  const QVector<double> Keys = Vector(Points.Seconds);
  // Unnamed and unpenned, the lower edge serves only as the bottom of the band filled from High.
  QCPGraph* Low = AddLine(Plot, Rect, {}, Qt::NoPen, Keys, Vector(Points.ProbabilityLow));
  QCPGraph* High = AddLine(Plot, Rect, QStringLiteral("95 % interval"), Qt::NoPen, Keys,
                           Vector(Points.ProbabilityHigh));
  High->setBrush(Tint(kSkyBlue, 110));
  // Fills between High and Low, which shades the 95 % interval band.
  High->setChannelFillGraph(Low);
  QCPGraph* P = AddLine(Plot, Rect, QStringLiteral("P(d), detection probability"),
                        LinePen(kBlue, 2), Keys, Vector(Points.Probability));
  P->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
  AddLevel(Plot, Rect, 0.9, LinePen(kGreen, 1.5, Qt::DashLine));
  NameMark(Plot, Rect, QStringLiteral("P = 0.9"), LinePen(kGreen, 1.5, Qt::DashLine));
  AddMark(Plot, Rect, Outcome.PredictedSeconds, LinePen(kVermilion, 1.5, Qt::DashDotLine));
  NameMark(Plot, Rect, QStringLiteral("Predicted duration"),
           LinePen(kVermilion, 1.5, Qt::DashDotLine));
  // What the noise estimate allows at the prediction: a bar along the P axis, ended by ticks.
  if (Outcome.BootstrapRefits > 0) {
    // Two points at the same key make a vertical bar from the low to the high noise bound, and the
    // plus markers cap its ends.
    QCPGraph* Noise =
        AddLine(Plot, Rect, QStringLiteral("Noise estimate 95 % at the prediction"),
                LinePen(kPurple, 4), {Outcome.PredictedSeconds, Outcome.PredictedSeconds},
                {Outcome.PredictedProbabilityNoiseLow, Outcome.PredictedProbabilityNoiseHigh});
    Noise->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPlus, 12));
  }
  TSpan Span;
  Span.AddAll(Points.Seconds);
  Rect->axis(QCPAxis::atBottom)->setRange(Span.Padded(0.03));
  // Fixed just beyond 0..1 so that probabilities of exactly 0 or 1 stay visible.
  Rect->axis(QCPAxis::atLeft)->setRange(-0.02, 1.05);
}

void DrawThreshold(QCustomPlot& Plot, QCPAxisRect* Rect, const TDetOutcome& Outcome,
                   const TDetChartPoints& Points) {
  const QVector<double> Keys = Vector(Points.Seconds);
  QCPGraph* Tau = AddLine(Plot, Rect, QStringLiteral("τ(d), threshold of noise alone"),
                          LinePen(kBlack, 2), Keys, Vector(Points.Threshold));
  Tau->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 5));
  AddLine(Plot, Rect, QStringLiteral("δ, event depth"), LinePen(kOrange, 2, Qt::DashLine), Keys,
          Vector(Points.Depth));
  if (Outcome.MinDetectableSeconds) {
    AddMark(Plot, Rect, *Outcome.MinDetectableSeconds, LinePen(kGreen, 1.5, Qt::DotLine));
    NameMark(Plot, Rect, QStringLiteral("Minimum detectable duration"),
             LinePen(kGreen, 1.5, Qt::DotLine));
  }
  TSpan Keyspan, Values;
  Keyspan.AddAll(Points.Seconds);
  Values.AddAll(Points.Threshold);
  Values.AddAll(Points.Depth);
  // Including 0 keeps the zero line on the value axis.
  Values.Add(0);
  Rect->axis(QCPAxis::atBottom)->setRange(Keyspan.Padded(0.03));
  Rect->axis(QCPAxis::atLeft)->setRange(Values.Padded(0.05));
}

void DrawHistogram(QCustomPlot& Plot, QCPAxisRect* Rect, const TDetOutcome& Outcome) {
  const TDetHistogram& Histogram = Outcome.NoiseHistogram;
  auto* Bars = new QCPBars(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Bars->setName(QStringLiteral("Noise-only statistic"));
  Bars->setPen(Qt::NoPen);
  Bars->setBrush(Tint(kSkyBlue, 200));
  TSpan Keys, Counts;
  // Each count needs the edge after it; with n counts and n + 1 edges, all n bars are drawn. The
  // bar for edges 2 and 4 sits at 3.
  for (std::size_t I = 0; I < Histogram.Counts.size() && I + 1 < Histogram.Edges.size(); ++I) {
    const double Centre = (Histogram.Edges[I] + Histogram.Edges[I + 1]) / 2;
    Bars->addData(Centre, static_cast<double>(Histogram.Counts[I]));
    Keys.Add(Histogram.Edges[I]);
    Keys.Add(Histogram.Edges[I + 1]);
    Counts.Add(static_cast<double>(Histogram.Counts[I]));
  }
  // Every bar takes the first bin's width.
  if (Histogram.Edges.size() > 1) Bars->setWidth(Histogram.Edges[1] - Histogram.Edges[0]);
  // These are used when no duration row equals the prediction exactly; if several do, the last one
  // wins. An event under one frame is scaled down, so 0.4 frames gives 40 % of the depth.
  double Threshold = 0, Depth = Outcome.EventDepth;
  for (const TDetDurationResult& Row : Outcome.Durations)
    if (Row.Seconds == Outcome.PredictedSeconds) {
      Threshold = Row.Threshold;
      Depth = Outcome.EventDepth * std::min(1.0, Row.Frames);
    }
  AddMark(Plot, Rect, Threshold, LinePen(kBlack, 2));
  NameMark(Plot, Rect, QStringLiteral("τ at the predicted duration"), LinePen(kBlack, 2));
  AddMark(Plot, Rect, Depth, LinePen(kOrange, 2, Qt::DashLine));
  NameMark(Plot, Rect, QStringLiteral("δ"), LinePen(kOrange, 2, Qt::DashLine));
  // Widens the key range so both marks stay in view.
  Keys.Add(Threshold);
  Keys.Add(Depth);
  Counts.Add(0);
  Rect->axis(QCPAxis::atBottom)->setRange(Keys.Padded(0.04));
  Rect->axis(QCPAxis::atLeft)->setRange(0, Counts.Empty() ? 1 : Counts.High * 1.1);
}

// The frames the example panel shows: all of a short observation; of a long one, the event and
// the detected window with some noise around them, so that an event of a few frames among
// thousands can be seen.
QCPRange ExampleKeys(const TDetExample& Example) {
  constexpr double kShownWhole = 300;
  const double Frames = static_cast<double>(Example.Values.size());
  // Starting at −1 leaves room before frame 0.
  if (Frames <= kShownWhole) return {-1, Frames};
  const double First = std::min(Example.EventStart, static_cast<double>(Example.DetectedStart));
  const double Last = std::max(Example.EventStart + Example.EventFrames,
                               static_cast<double>(Example.DetectedStart + Example.Window));
  // For example, with 1000 frames, an event at 500 lasting 3 frames and a window of 5 starting at
  // 499, First is 499 and Last is 504. Around is then max(40, 10) = 40, which shows frames 459 to
  // 544.
  const double Around = std::max(40.0, 2 * (Last - First));
  const double Low = std::max(-1.0, First - Around);
  const double High = std::min(Frames, Last + Around);
  return Low < High ? QCPRange(Low, High) : QCPRange(-1, Frames);
}

// The event of the example observation, and why it has its duration: the minimum detectable
// one, or the prediction when none is.
QString ExampleEventName(const TDetOutcome& Outcome) {
  const double Seconds = Outcome.Example.Seconds;
  QString Name = QStringLiteral("Event of %1 s").arg(QString::number(Seconds, 'f', 3));
  // This is checked before the prediction, so a duration that is both is named minimum detectable.
  if (Outcome.MinDetectableSeconds && *Outcome.MinDetectableSeconds == Seconds)
    return Name + QStringLiteral(" (minimum detectable)");
  if (Outcome.PredictedSeconds == Seconds) return Name + QStringLiteral(" (predicted)");
  return Name;
}

void DrawExample(QCustomPlot& Plot, QCPAxisRect* Rect, const TDetOutcome& Outcome) {
  const TDetExample& Example = Outcome.Example;
  QVector<double> Frames, Values;
  TSpan Span;
  for (std::size_t I = 0; I < Example.Values.size(); ++I) {
    Frames.push_back(static_cast<double>(I));
    Values.push_back(Example.Values[I]);
    Span.Add(Example.Values[I]);
  }
  AddLine(Plot, Rect, QStringLiteral("Simulated observation"), LinePen(kBlue, 1), Frames, Values);
  const QCPRange ValueRange = Span.Padded(0.05);
  // The detected window, shaded; the event drawn as its box.
  auto* Window = new QCPItemRect(&Plot);
  Window->setClipAxisRect(Rect);
  for (QCPItemPosition* Corner : {Window->topLeft, Window->bottomRight})
    Corner->setAxes(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  // Frames sit at integer keys, so the half-frame shift makes the shaded window cover whole
  // frames.
  const double Start = static_cast<double>(Example.DetectedStart) - 0.5;
  Window->topLeft->setCoords(Start, ValueRange.upper);
  Window->bottomRight->setCoords(Start + static_cast<double>(Example.Window), ValueRange.lower);
  const QColor Shade = Example.Detected ? kGreen : kVermilion;
  Window->setPen(Qt::NoPen);
  Window->setBrush(Tint(Shade, 60));
  // An empty graph with the window's brush gives the shade a legend entry.
  QCPGraph* Shaded = AddLine(Plot, Rect,
                             Example.Detected ? QStringLiteral("Detected window")
                                              : QStringLiteral("Best window (not a detection)"),
                             Qt::NoPen, {}, {});
  Shaded->setBrush(Tint(Shade, 60));
  const double EventStart = Example.EventStart - 0.5;
  const double Level = Outcome.BaselineMean - Outcome.EventDepth;
  // The event is drawn as a box that steps from the baseline down to the event level and back. The
  // 1e-9 offsets make its edges near vertical while keeping the keys strictly rising, as the
  // sorted setData call requires.
  AddLine(Plot, Rect, ExampleEventName(Outcome), LinePen(kOrange, 2, Qt::DashLine),
          {EventStart - 1e-9, EventStart, EventStart + Example.EventFrames,
           EventStart + Example.EventFrames + 1e-9},
          {Outcome.BaselineMean, Level, Level, Outcome.BaselineMean});
  Rect->axis(QCPAxis::atBottom)->setRange(ExampleKeys(Example));
  Rect->axis(QCPAxis::atLeft)->setRange(ValueRange);
}

// Half a frame's step of the light curve's numbering (0.25 for fields numbered n.00 and n.50).
double HalfStep(const std::vector<double>& Frames) {
  // With fewer than two frames, a unit step is assumed. Otherwise the mean step is used: frames
  // 10, 10.5 and 11 give 0.5, so the half step is 0.25.
  if (Frames.size() < 2) return 0.5;
  const double Step = (Frames.back() - Frames.front()) / static_cast<double>(Frames.size() - 1);
  return std::isfinite(Step) && Step > 0 ? Step / 2 : 0.5;
}

QString DipName(const TDetFigure& Figure) {
  const TDetObservedDip& Dip = Figure.Outcome.Observed;
  // Up to 15 significant figures, so frame numbers such as 1234.5 print in full.
  const auto Frame = [](double Number) { return QString::number(Number, 'g', 15); };
  return QStringLiteral("Most significant dip, frames %1 to %2 (p %3 for all durations)")
      .arg(Frame(Figure.FrameNumbers[Dip.FirstIndex]), Frame(Figure.FrameNumbers[Dip.LastIndex]),
           QString::fromStdString(PValueText(Dip.PAdjusted)));
}

// The light curve the run read, the trend removed from its noise, and its most significant dip
// shaded: red when noise alone makes one as deep in fewer than 1 % of light curves. The shade is
// widened to stay in sight on a long recording.
void DrawRecording(QCustomPlot& Plot, QCPAxisRect* Rect, const TDetFigure& Figure) {
  const TDetOutcome& Outcome = Figure.Outcome;
  const QVector<double> Keys = Vector(Figure.FrameNumbers);
  QVector<double> Trend;
  // The trend is evaluated at the sample's position I, not at its frame number.
  for (qsizetype I = 0; I < Keys.size(); ++I)
    Trend.push_back(Outcome.TrendIntercept + Outcome.TrendSlope * static_cast<double>(I));
  TSpan KeySpan, Values;
  KeySpan.AddAll(Figure.FrameNumbers);
  Values.AddAll(Figure.LightCurve);
  const QCPRange ValueRange = Values.Padded(0.05);
  const TDetObservedDip& Dip = Outcome.Observed;
  // The shade is drawn only for a valid dip, because DipName indexes FrameNumbers with these
  // indices.
  if (Dip.FirstIndex <= Dip.LastIndex && Dip.LastIndex < Figure.FrameNumbers.size()) {
    const double Half = HalfStep(Figure.FrameNumbers);
    double Low = Figure.FrameNumbers[Dip.FirstIndex] - Half;
    double High = Figure.FrameNumbers[Dip.LastIndex] + Half;
    // The shade is at least 0.6 % of the key span wide. Over 10000 frames that is 60, so a dip
    // spanning 4 is centred in a 60-frame shade: Low drops by 28 and High becomes Low + 60.
    const double Least = (KeySpan.High - KeySpan.Low) * 0.006;
    if (High - Low < Least) {
      Low -= (Least - (High - Low)) / 2;
      High = Low + Least;
    }
    // A dip with p below 0.01 is shaded red and darker; otherwise it is faint black.
    const QColor Shade = Dip.PAdjusted < 0.01 ? kVermilion : kBlack;
    auto* Window = new QCPItemRect(&Plot);
    Window->setClipAxisRect(Rect);
    for (QCPItemPosition* Corner : {Window->topLeft, Window->bottomRight})
      Corner->setAxes(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
    Window->topLeft->setCoords(Low, ValueRange.upper);
    Window->bottomRight->setCoords(High, ValueRange.lower);
    Window->setPen(Qt::NoPen);
    Window->setBrush(Tint(Shade, Dip.PAdjusted < 0.01 ? 70 : 35));
    AddLine(Plot, Rect, DipName(Figure), Qt::NoPen, {}, {})->setBrush(Window->brush());
  }
  AddLine(Plot, Rect, QStringLiteral("Light curve (signal − background)"), LinePen(kBlue, 1), Keys,
          Vector(Figure.LightCurve));
  AddLine(Plot, Rect, QStringLiteral("Trend of the baseline"), LinePen(kBlack, 1.5, Qt::DashLine),
          Keys, Trend);
  Rect->axis(QCPAxis::atBottom)->setRange(KeySpan.Padded(0.01));
  Rect->axis(QCPAxis::atLeft)->setRange(ValueRange);
}

}  // namespace

TDetChartPoints DetChartPoints(const TDetOutcome& Outcome) {
  TDetChartPoints Points;
  for (const TDetDurationResult& Row : Outcome.Durations) {
    Points.Seconds.push_back(Row.Seconds);
    Points.Probability.push_back(Row.Probability);
    Points.ProbabilityLow.push_back(Row.ProbabilityLow);
    Points.ProbabilityHigh.push_back(Row.ProbabilityHigh);
    Points.Threshold.push_back(Row.Threshold);
    // The same depth scaling as the histogram's δ mark, so both panels agree.
    Points.Depth.push_back(Outcome.EventDepth * std::min(1.0, Row.Frames));
  }
  return Points;
}

void DrawDetectabilityPanels(TChartCanvas& Canvas, const TDetFigure& Figure) {
  const TDetOutcome& Outcome = Figure.Outcome;
  QCustomPlot& Plot = Canvas.Plot();
  QCPLayoutGrid* Body = Canvas.Body();
  // Each panel has a legend of its own, filled once it is drawn.
  Plot.setAutoAddPlottableToLegend(false);
  const TDetChartPoints Points = DetChartPoints(Outcome);
  const QString Duration = QStringLiteral("Event duration (s)");
  std::vector<QCPAxisRect*> Rects;
  const auto Panel = [&](QCPLayoutGrid* Grid, int Row, int Column, const QString& Key,
                         const QString& Value) {
    // A cell of two rows: the legend above, the panel below it, so that the legend hides no
    // point of the panel's whatever their place.
    auto* Cell = new QCPLayoutGrid;
    Grid->addElement(Row, Column, Cell);
    auto* Rect = new QCPAxisRect(&Plot);
    // Row 0 of the cell is left for the legend that AddLegend places above the rect.
    Cell->addElement(1, 0, Rect);
    Cell->setRowSpacing(0);
    Rect->axis(QCPAxis::atBottom)->setLabel(Key);
    Rect->axis(QCPAxis::atLeft)->setLabel(Value);
    Rects.push_back(Rect);
    return Rect;
  };
  // The recording itself across the top, over the four panels of the simulation.
  QCPLayoutGrid* Panels = Body;
  if (!Figure.LightCurve.empty()) {
    DrawRecording(Plot, Panel(Body, 0, 0, QStringLiteral("Frame"), QStringLiteral("ADU")), Figure);
    Panels = new QCPLayoutGrid;
    Body->addElement(1, 0, Panels);
    // The recording takes about 0.55 / 2.55, a little over a fifth of the height.
    Body->setRowStretchFactors({0.55, 2});
  }
  DrawProbability(Plot, Panel(Panels, 0, 0, Duration, QStringLiteral("Detection probability")),
                  Outcome, Points);
  DrawThreshold(Plot, Panel(Panels, 0, 1, Duration, QStringLiteral("ADU")), Outcome, Points);
  DrawHistogram(Plot,
                Panel(Panels, 1, 0, QStringLiteral("Largest dip of noise alone (ADU)"),
                      QStringLiteral("Trials")),
                Outcome);
  DrawExample(Plot, Panel(Panels, 1, 1, QStringLiteral("Frame"), QStringLiteral("ADU")), Outcome);
  // Legends are added after every panel is drawn, so each one lists all of its panel's graphs.
  for (QCPAxisRect* Rect : Rects) Canvas.AddLegend(Rect);
}

void DrawDetectability(QCustomPlot& Plot, const TDetFigure& Figure, const QString& Title) {
  // The canvas only lives for this call: it clears the plot and lays out the title, the panels are
  // drawn into it, and replot shows the result.
  TChartCanvas Canvas(Plot);
  Canvas.Clear(Title);
  DrawDetectabilityPanels(Canvas, Figure);
  Plot.replot();
}

}  // namespace nocturo::charts
