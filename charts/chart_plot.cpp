#include "chart_plot.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "chart_marks.h"

namespace nocturo::charts {

namespace {

// The Okabe–Ito colours, told apart with every common form of colour blindness; lines that share
// a plot also differ in dash pattern or marker shape.
const QColor kBlack(0, 0, 0);
const QColor kOrange(230, 159, 0);
const QColor kSkyBlue(86, 180, 233);
const QColor kGreen(0, 158, 115);
const QColor kBlue(0, 114, 178);
const QColor kVermilion(213, 94, 0);
const QColor kPurple(204, 121, 167);
const QColor kLedColours[] = {kBlue, kOrange, kGreen};
const QCPScatterStyle::ScatterShape kLedShapes[] = {
    QCPScatterStyle::ssDisc, QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle};

constexpr int kMaxBins = 100;

QPen LinePen(const QColor& Colour, double Width, Qt::PenStyle Style = Qt::SolidLine) {
  QPen Pen(Colour, Width, Style);
  Pen.setCapStyle(Qt::FlatCap);
  return Pen;
}

QColor Tint(QColor Colour, int Alpha) {
  Colour.setAlpha(Alpha);
  return Colour;
}

QString Value1(double Value) {
  return QString::number(Value, 'f', 1);
}

QString CountText(std::size_t Value) {
  return QLocale::c().toString(static_cast<qulonglong>(Value));
}

// The smallest and largest finite values, or an empty range.
struct TSpan {
  double Low = std::numeric_limits<double>::infinity();
  double High = -std::numeric_limits<double>::infinity();
  void Add(double Value) {
    if (!std::isfinite(Value)) return;
    Low = std::min(Low, Value);
    High = std::max(High, Value);
  }
  template <typename TValues>
  void AddAll(const TValues& Values) {
    for (const double Value : Values) Add(Value);
  }
  bool Empty() const { return Low > High; }
  // The span with a margin, wide enough to draw even when it holds one value.
  QCPRange Padded(double Fraction) const {
    if (Empty()) return {0, 1};
    const double Width = High - Low;
    const double Pad = Width > 0 ? Width * Fraction : std::max(1.0, std::abs(Low) * 0.05);
    return {Low - Pad, High + Pad};
  }
};

// A series ready for QCustomPlot: keys and values, the values not finite turned into gaps.
struct TSeries {
  QVector<double> Keys, Values;
  std::size_t NotFinite = 0;  // infinite values (not-a-number is a gap by design)

  void Reserve(std::size_t Size) {
    Keys.reserve(static_cast<qsizetype>(Size));
    Values.reserve(static_cast<qsizetype>(Size));
  }
  void Add(double Key, double Value) {
    if (!std::isfinite(Key)) {
      ++NotFinite;
      return;
    }
    if (std::isinf(Value)) {
      ++NotFinite;
      Value = std::numeric_limits<double>::quiet_NaN();
    }
    Keys.push_back(Key);
    Values.push_back(Value);
  }
};

QCPGraph* AddGraph(QCPAxisRect* Rect, const QString& Name, const QString& ReadoutName,
                   const TSeries& Series) {
  auto* Graph = new QCPGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  Graph->setProperty("ReadoutName", ReadoutName);
  Graph->setAdaptiveSampling(true);
  const bool Sorted = std::is_sorted(Series.Keys.begin(), Series.Keys.end());
  Graph->setData(Series.Keys, Series.Values, Sorted);
  return Graph;
}

// Beyond this many points a series stamps its marker from a picture drawn once: tracing tens of
// thousands of smoothed outlines would make every redraw of a long recording slow.
constexpr int kTracedMarkers = 20000;

QPixmap MarkerPicture(const QCPScatterStyle& Style) {
  const int Side = static_cast<int>(std::ceil(Style.size())) + 4;
  QPixmap Picture(Side, Side);
  Picture.fill(Qt::transparent);
  QCPPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Style.applyTo(&Painter, Style.pen());
  Style.drawShape(&Painter, Side / 2.0, Side / 2.0);
  return Picture;
}

void SetScatter(QCPGraph* Graph, QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                double Size) {
  Graph->setLineStyle(QCPGraph::lsNone);
  const QCPScatterStyle Style(Shape, QPen(Colour, 1.2), QBrush(Colour), Size);
  Graph->setScatterStyle(Graph->dataCount() > kTracedMarkers ? QCPScatterStyle(MarkerPicture(Style))
                                                             : Style);
}

// An empty graph that only gives a legend entry to marks drawn by an item.
void AddLegendEntry(QCPAxisRect* Rect, const QString& Name, const QPen& Pen) {
  auto* Graph = new QCPGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  Graph->setPen(Pen);
}

// A histogram of the finite values over Range, drawn as horizontal bars beside the values' plot.
QCPBars* AddHistogram(QCPAxisRect* Rect, const std::vector<double>& Values, QCPRange Range,
                      const QString& Name, const QColor& Colour) {
  std::size_t Finite = 0;
  for (const double Value : Values) Finite += std::isfinite(Value);
  if (Finite == 0) return nullptr;
  const int Bins =
      std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Finite)))), 1, kMaxBins);
  const double Width = Range.size() / Bins;
  QVector<double> Counts(Bins, 0.0);
  for (const double Value : Values) {
    if (!std::isfinite(Value)) continue;
    const int Bin = std::clamp(static_cast<int>((Value - Range.lower) / Width), 0, Bins - 1);
    Counts[Bin] += 1;
  }
  QVector<double> Centres(Bins);
  for (int Bin = 0; Bin < Bins; ++Bin) Centres[Bin] = Range.lower + (Bin + 0.5) * Width;
  auto* Bars = new QCPBars(Rect->axis(QCPAxis::atLeft), Rect->axis(QCPAxis::atBottom));
  Bars->setName(Name);
  Bars->setWidth(Width);
  Bars->setPen(Qt::NoPen);
  Bars->setBrush(Tint(Colour, 170));
  Bars->setData(Centres, Counts, true);
  return Bars;
}

double MaxCount(const QCPBars* Bars) {
  double Max = 1;
  if (Bars)
    for (auto It = Bars->data()->constBegin(); It != Bars->data()->constEnd(); ++It)
      Max = std::max(Max, It->value);
  return Max;
}

QString NotFiniteNote(std::size_t Count) {
  return Count == 1 ? QStringLiteral("1 value is not a finite number and is not drawn")
                    : QStringLiteral("%1 values are not finite numbers and are not drawn")
                          .arg(CountText(Count));
}

}  // namespace

TChartPlot::TChartPlot(QWidget* Parent) : QCustomPlot(Parent) {
  setBackground(Qt::white);
  setPlottingHint(QCP::phCacheLabels, true);
  setNoAntialiasingOnDrag(true);
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Each area has a legend of its own, filled when the area is drawn.
  setAutoAddPlottableToLegend(false);
  QFont Font(QStringLiteral("Liberation Sans"));
  Font.setStyleHint(QFont::SansSerif);
  Font.setPointSizeF(9);
  setFont(Font);
}

void TChartPlot::ShowFigure(const TChartFigure& Figure, const QString& Title) {
  Clear(Title);
  std::visit(
      [this](const auto& Kind) {
        using TKind = std::decay_t<decltype(Kind)>;
        if constexpr (std::is_same_v<TKind, TCosFigure>) DrawOccultedSignal(Kind);
        if constexpr (std::is_same_v<TKind, TCtsFigure>) DrawTimestamps(Kind);
        if constexpr (std::is_same_v<TKind, TAqdFigure>) DrawAcquisitionDelay(Kind);
      },
      Figure);
  replot();
}

void TChartPlot::ResetView() {
  for (const TArea& Area : Areas) {
    Area.Rect->axis(QCPAxis::atBottom)->setRange(Area.KeyRange);
    Area.Rect->axis(QCPAxis::atLeft)->setRange(Area.ValueRange);
  }
  replot();
}

void TChartPlot::Clear(const QString& Title) {
  clearItems();
  clearPlottables();
  plotLayout()->clear();
  Areas.clear();
  ChartNotes.clear();
  ChartTitle = Title;
  setProperty("ChartTitle", Title);
  QFont TitleFont = font();
  TitleFont.setPointSizeF(font().pointSizeF() * 1.3);
  TitleFont.setBold(true);
  plotLayout()->addElement(0, 0, new QCPTextElement(this, Title, TitleFont));
  plotLayout()->addElement(1, 0, new QCPLayoutGrid);
  plotLayout()->setRowStretchFactor(0, 0.01);
}

QCPAxisRect* TChartPlot::AddArea(QCPLayoutGrid* Parent, int Row, int Column,
                                 const QString& KeyLabel, const QString& ValueLabel,
                                 const QString& KeyName, const QString& KeyUnit,
                                 const QString& ValueUnit, bool OwnCell) {
  // A cell of two rows: the legend above, the plot area below it, so the legend hides no point.
  auto* Rect = new QCPAxisRect(this);
  if (OwnCell) {
    auto* Cell = new QCPLayoutGrid;
    Parent->addElement(Row, Column, Cell);
    Cell->addElement(1, 0, Rect);
    Cell->setRowSpacing(0);
  } else {
    Parent->addElement(Row, Column, Rect);
  }
  for (QCPAxis* Axis : Rect->axes()) {
    Axis->setLabelFont(font());
    Axis->setTickLabelFont(font());
    Axis->grid()->setPen(LinePen(QColor(0xdd, 0xdd, 0xdd), 0, Qt::SolidLine));
  }
  Rect->axis(QCPAxis::atBottom)->setLabel(KeyLabel);
  Rect->axis(QCPAxis::atLeft)->setLabel(ValueLabel);
  // Stacked areas share their left edge so their frame axes line up.
  const QString GroupName = QStringLiteral("Column%1").arg(Column);
  auto* Group = findChild<QCPMarginGroup*>(GroupName);
  if (!Group) {
    Group = new QCPMarginGroup(this);
    Group->setObjectName(GroupName);
  }
  Rect->setMarginGroup(QCP::msLeft | QCP::msRight, Group);
  Areas.push_back({Rect, KeyName, KeyUnit, ValueUnit, {}, {}});
  return Rect;
}

QCPLayoutGrid* TChartPlot::Body() const {
  return static_cast<QCPLayoutGrid*>(plotLayout()->element(1, 0));
}

QCPLegend* TChartPlot::AddLegend(QCPAxisRect* Rect) {
  auto* Legend = new QCPLegend;
  // The legend keeps its own width at the left; an empty element takes the rest of the row.
  auto* Strip = new QCPLayoutGrid;
  auto* Cell = static_cast<QCPLayoutGrid*>(Rect->layout());
  Cell->addElement(0, 0, Strip);
  Cell->setRowStretchFactor(0, 0.001);
  Strip->addElement(0, 0, Legend);
  Strip->addElement(0, 1, new QCPLayoutElement(this));
  Strip->setColumnStretchFactor(0, 0.001);
  Legend->setLayer(QStringLiteral("legend"));
  Legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  Legend->setWrap(4);
  Legend->setFont(font());
  Legend->setBrush(Qt::NoBrush);
  Legend->setBorderPen(Qt::NoPen);
  Legend->setMargins(QMargins(12, 2, 0, 0));
  Legend->setColumnSpacing(18);
  for (QCPAbstractPlottable* Plottable : Rect->plottables())
    if (!Plottable->name().isEmpty()) Plottable->addToLegend(Legend);
  return Legend;
}

void TChartPlot::AddNote(QCPAxisRect* Rect, const QString& Text) {
  ChartNotes.append(Text);
  // Notes of one area stack from its centre downwards.
  int Before = 0;
  for (int Index = 0; Index < itemCount(); ++Index) {
    auto* Other = qobject_cast<QCPItemText*>(item(Index));
    if (Other && Other->clipAxisRect() == Rect && Other->property("Note").toBool()) ++Before;
  }
  auto* Note = new QCPItemText(this);
  Note->setProperty("Note", true);
  Note->setClipAxisRect(Rect);
  Note->setClipToAxisRect(true);
  Note->position->setType(QCPItemPosition::ptAxisRectRatio);
  Note->position->setAxisRect(Rect);
  Note->position->setCoords(0.5, 0.35 + 0.14 * Before);
  Note->setPositionAlignment(Qt::AlignCenter);
  QFont Font = font();
  Font.setPointSizeF(font().pointSizeF() * 1.15);
  Note->setFont(Font);
  Note->setText(Text);
  Note->setColor(kBlack);
  Note->setBrush(QColor(255, 255, 255, 235));
  Note->setPen(QPen(kVermilion, 1.5));
  Note->setPadding(QMargins(10, 6, 10, 6));
  Note->setLayer(QStringLiteral("legend"));
}

void TChartPlot::SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values) {
  Rect->axis(QCPAxis::atBottom)->setRange(Keys);
  Rect->axis(QCPAxis::atLeft)->setRange(Values);
  for (TArea& Area : Areas)
    if (Area.Rect == Rect) {
      Area.KeyRange = Keys;
      Area.ValueRange = Values;
    }
}

// ---- Occulted signal ----

void TChartPlot::DrawOccultedSignal(const TCosFigure& Figure) {
  QCPAxisRect* Main =
      AddArea(Body(), 0, 0, QStringLiteral("Frame"), QStringLiteral("Signal − background (ADU)"),
              QStringLiteral("Frame"), {}, QStringLiteral("ADU"));
  QCPAxisRect* Histogram =
      AddArea(static_cast<QCPLayoutGrid*>(Main->layout()), 1, 1, QStringLiteral("Frames"), {},
              QStringLiteral("Frames"), {}, {}, false);
  static_cast<QCPLayoutGrid*>(Main->layout())->setColumnStretchFactor(0, 4);
  static_cast<QCPLayoutGrid*>(Main->layout())->setColumnStretchFactor(1, 1);

  const std::size_t Rows = std::min(Figure.Frames.size(), Figure.Values.size());
  TSeries Signal;
  Signal.Reserve(Rows);
  std::vector<double> SetAside;
  std::size_t Kept = 0;
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    Signal.Add(Figure.Frames[Row], Figure.Values[Row]);
    if (std::isnan(Figure.Values[Row]) && std::isfinite(Figure.Frames[Row]))
      SetAside.push_back(Figure.Frames[Row]);
    Kept += std::isfinite(Figure.Values[Row]);
  }
  std::sort(SetAside.begin(), SetAside.end());
  QCPGraph* Line =
      AddGraph(Main, QStringLiteral("Signal − background, %1 frames").arg(CountText(Kept)),
               QStringLiteral("signal − background"), Signal);
  Line->setPen(LinePen(kBlue, 1));

  if (!SetAside.empty()) {
    const QPen MarkPen(kPurple, 2);
    AddLegendEntry(
        Main, QStringLiteral("Rows set aside (gaps), %1").arg(CountText(SetAside.size())), MarkPen);
    new TKeyMarks(this, Main, SetAside, MarkPen);
  }

  TSpan Values;
  Values.AddAll(Figure.Values);
  for (double Level :
       {Figure.Mean, Figure.Threshold2Sigma, Figure.Threshold3Sigma, Figure.Occulted})
    Values.Add(Level);
  const QCPRange ValueRange = Values.Padded(0.05);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  SetRanges(Main, Frames.Padded(0.01), ValueRange);

  QCPBars* Bars = AddHistogram(Histogram, Figure.Values, ValueRange,
                               QStringLiteral("Frames by value"), kSkyBlue);
  if (Bars) Bars->setProperty("ReadoutName", QStringLiteral("signal − background"));
  SetRanges(Histogram, {0, MaxCount(Bars) * 1.08}, ValueRange);
  Histogram->axis(QCPAxis::atLeft)->setTickLabels(false);
  Histogram->setRangeDrag(Qt::Horizontal);
  Histogram->setRangeZoom(Qt::Horizontal);
  connect(Main->axis(QCPAxis::atLeft), qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
          Histogram->axis(QCPAxis::atLeft), qOverload<const QCPRange&>(&QCPAxis::setRange));

  const QString Drop = std::isfinite(Figure.MagDrop)
                           ? QStringLiteral(" (drop %1 mag)").arg(Figure.MagDrop, 0, 'g', 4)
                           : QString();
  for (auto [Rect, Labelled] : {std::pair{Main, true}, std::pair{Histogram, false}}) {
    auto* Levels = new TLevelLines(this, Rect, Labelled);
    Levels->AddLevel(Figure.Mean, QStringLiteral("Mean %1").arg(Value1(Figure.Mean)),
                     LinePen(kBlack, 1.6));
    Levels->AddLevel(Figure.Threshold2Sigma,
                     QStringLiteral("2σ threshold %1").arg(Value1(Figure.Threshold2Sigma)),
                     LinePen(kOrange, 1.6, Qt::DashLine));
    Levels->AddLevel(Figure.Threshold3Sigma,
                     QStringLiteral("3σ threshold %1").arg(Value1(Figure.Threshold3Sigma)),
                     LinePen(kVermilion, 1.6, Qt::DashDotLine));
    Levels->AddLevel(Figure.Occulted,
                     QStringLiteral("Occulted %1%2").arg(Value1(Figure.Occulted), Drop),
                     LinePen(kPurple, 2.2, Qt::DotLine));
  }
  AddLegend(Main);

  if (Kept == 0) AddNote(Main, QStringLiteral("No kept frame: no signal to draw"));
  if (Kept == 1) AddNote(Main, QStringLiteral("One kept frame only: no spread to draw"));
  if (Signal.NotFinite > 0) AddNote(Main, NotFiniteNote(Signal.NotFinite));
  if (Kept > 0 && !std::isfinite(Figure.Mean))
    AddNote(Main, QStringLiteral("No levels: the run gave no statistics"));
}

// ---- Timestamps ----

void TChartPlot::DrawTimestamps(const TCtsFigure& Figure) {
  QCPAxisRect* Main = AddArea(Body(), 0, 0, QStringLiteral("Frame"), QStringLiteral("ΔTime (ms)"),
                              QStringLiteral("Frame"), {}, QStringLiteral("ms"));
  QCPAxisRect* Histogram =
      AddArea(static_cast<QCPLayoutGrid*>(Main->layout()), 1, 1, QStringLiteral("Intervals"), {},
              QStringLiteral("Intervals"), {}, {}, false);
  static_cast<QCPLayoutGrid*>(Main->layout())->setColumnStretchFactor(0, 4);
  static_cast<QCPLayoutGrid*>(Main->layout())->setColumnStretchFactor(1, 1);

  const std::size_t Count =
      std::min({Figure.Frames.size(), Figure.DeltaMs.size(), Figure.Labels.size()});
  TSeries ByLabel[3];
  for (std::size_t Index = 0; Index < Count; ++Index)
    ByLabel[static_cast<int>(Figure.Labels[Index])].Add(Figure.Frames[Index],
                                                        Figure.DeltaMs[Index]);
  struct TStyle {
    const char* Name;
    const char* Readout;
    QCPScatterStyle::ScatterShape Shape;
    QColor Colour;
    double Size;
  };
  const TStyle Styles[3] = {
      {"No label", "ΔTime", QCPScatterStyle::ssDisc, kBlue, 3},
      {"Jitter", "ΔTime, Jitter", QCPScatterStyle::ssCircle, kOrange, 6},
      {"Dropped", "ΔTime, Dropped", QCPScatterStyle::ssTriangle, kVermilion, 8}};
  std::size_t NotFinite = 0;
  for (int Label = 0; Label < 3; ++Label) {
    const TStyle& Style = Styles[Label];
    QCPGraph* Graph = AddGraph(
        Main, QStringLiteral("%1, %2").arg(Style.Name, CountText(ByLabel[Label].Keys.size())),
        Style.Readout, ByLabel[Label]);
    SetScatter(Graph, Style.Shape, Style.Colour, Style.Size);
    NotFinite += ByLabel[Label].NotFinite;
  }
  std::vector<double> Unreadable;
  for (const double Frame : Figure.UnreadableFrames)
    if (std::isfinite(Frame)) Unreadable.push_back(Frame);
  std::sort(Unreadable.begin(), Unreadable.end());
  if (!Unreadable.empty()) {
    const QPen MarkPen(kPurple, 2);
    AddLegendEntry(Main, QStringLiteral("Unreadable time, %1").arg(CountText(Unreadable.size())),
                   MarkPen);
    new TKeyMarks(this, Main, Unreadable, MarkPen);
  }

  const double Exposure = Figure.ExposureMs;
  TSpan Values;
  Values.AddAll(Figure.DeltaMs);
  if (std::isfinite(Exposure))
    for (double Level : {0.0, Exposure - 5, Exposure + 5, 2 * Exposure}) Values.Add(Level);
  const QCPRange ValueRange = Values.Padded(0.05);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  Frames.AddAll(Unreadable);
  SetRanges(Main, Frames.Padded(0.01), ValueRange);

  QCPBars* Bars =
      AddHistogram(Histogram, Figure.DeltaMs, ValueRange, QStringLiteral("Intervals"), kSkyBlue);
  if (Bars) Bars->setProperty("ReadoutName", QStringLiteral("ΔTime"));
  SetRanges(Histogram, {0, MaxCount(Bars) * 1.08}, ValueRange);
  Histogram->axis(QCPAxis::atLeft)->setTickLabels(false);
  Histogram->setRangeDrag(Qt::Horizontal);
  Histogram->setRangeZoom(Qt::Horizontal);
  connect(Main->axis(QCPAxis::atLeft), qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
          Histogram->axis(QCPAxis::atLeft), qOverload<const QCPRange&>(&QCPAxis::setRange));

  if (std::isfinite(Exposure)) {
    for (auto [Rect, Labelled] : {std::pair{Main, true}, std::pair{Histogram, false}}) {
      auto* Levels = new TLevelLines(this, Rect, Labelled);
      Levels->AddBand(Exposure - 5, Exposure + 5, Tint(kGreen, 40));
      Levels->AddLevel(Exposure, QStringLiteral("Exposure %1 ms").arg(Value1(Exposure)),
                       LinePen(kBlack, 1.6));
      Levels->AddLevel(Exposure + 5, QStringLiteral("Jitter above %1 ms").arg(Value1(Exposure + 5)),
                       LinePen(kGreen, 1.2, Qt::DashLine));
      Levels->AddLevel(Exposure - 5, QStringLiteral("Jitter below %1 ms").arg(Value1(Exposure - 5)),
                       LinePen(kGreen, 1.2, Qt::DashLine));
      Levels->AddLevel(2 * Exposure, QStringLiteral("Dropped from %1 ms").arg(Value1(2 * Exposure)),
                       LinePen(kVermilion, 1.6, Qt::DashDotLine));
      Levels->AddLevel(0, QStringLiteral("Dropped at 0 ms and below"),
                       LinePen(kVermilion, 1.6, Qt::DashDotLine));
    }
  }
  AddLegend(Main);

  const std::size_t Drawn = Count - NotFinite;
  if (Count == 0 || Drawn == 0) AddNote(Main, QStringLiteral("No interval to draw"));
  if (Count == 0 && !Unreadable.empty()) AddNote(Main, QStringLiteral("No time could be read"));
  if (NotFinite > 0) AddNote(Main, NotFiniteNote(NotFinite));
}

// ---- Acquisition delay ----

void TChartPlot::DrawAcquisitionDelay(const TAqdFigure& Figure) {
  int Row = 0;
  for (const TAqdLedFigure& Led : Figure.Leds) DrawLedSignal(Led, Row++);
  // The delays, and with three LEDs the regression beside them, in the bottom row.
  auto* Bottom = new QCPLayoutGrid;
  Body()->addElement(Row, 0, Bottom);
  Body()->setRowStretchFactor(Row, 1.4);
  DrawDelays(Figure, *Bottom);
  if (Figure.Leds.size() >= 3 || !Figure.LineY.empty()) DrawRegression(Figure, *Bottom);
}

void TChartPlot::DrawLedSignal(const TAqdLedFigure& Led, int Row) {
  const QString Name = QStringLiteral("LED %1").arg(Led.Led);
  QCPAxisRect* Rect =
      AddArea(Body(), Row, 0, QStringLiteral("Frame"), QStringLiteral("%1 signal (ADU)").arg(Name),
              QStringLiteral("Frame"), {}, QStringLiteral("ADU"));
  const std::size_t Rows = std::min(Led.Frames.size(), Led.Signal.size());
  TSeries Signal, Kept, Left;
  Signal.Reserve(Rows);
  for (std::size_t Index = 0; Index < Rows; ++Index)
    Signal.Add(Led.Frames[Index], Led.Signal[Index]);
  QCPGraph* Line =
      AddGraph(Rect, Name + QStringLiteral(" signal"), Name + QStringLiteral(" signal"), Signal);
  Line->setPen(LinePen(kBlue, 1));

  // The lit rows of each pulse, found by their frame numbers among the sorted keys.
  std::size_t KeptCount = 0, LeftCount = 0;
  const bool Sorted = std::is_sorted(Signal.Keys.begin(), Signal.Keys.end());
  for (const TAqdFigurePulse& Pulse : Led.Pulses) {
    (Pulse.Kept ? KeptCount : LeftCount) += 1;
    TSeries& Into = Pulse.Kept ? Kept : Left;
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
  if (!Led.Pulses.empty()) {
    QCPGraph* KeptGraph =
        AddGraph(Rect, QStringLiteral("Pulses used, %1").arg(CountText(KeptCount)),
                 QStringLiteral("lit, pulse used"), Kept);
    SetScatter(KeptGraph, QCPScatterStyle::ssDisc, kGreen, 5);
    QCPGraph* LeftGraph = AddGraph(
        Rect, QStringLiteral("First and last pulses, left out, %1").arg(CountText(LeftCount)),
        QStringLiteral("lit, pulse left out"), Left);
    SetScatter(LeftGraph, QCPScatterStyle::ssCross, kVermilion, 8);
  }

  TSpan Values, Frames;
  Values.AddAll(Led.Signal);
  Values.Add(Led.Threshold);
  Frames.AddAll(Led.Frames);
  SetRanges(Rect, Frames.Padded(0.01), Values.Padded(0.08));
  auto* Levels = new TLevelLines(this, Rect, true);
  Levels->AddLevel(Led.Threshold, QStringLiteral("Threshold %1").arg(Value1(Led.Threshold)),
                   LinePen(kOrange, 1.6, Qt::DashLine));
  AddLegend(Rect);

  if (Values.Empty()) AddNote(Rect, Name + QStringLiteral(": no signal to draw"));
  if (!Led.Error.empty())
    AddNote(Rect, Name + QStringLiteral(": ") + QString::fromStdString(Led.Error));
  else if (!std::isfinite(Led.Threshold) && !Values.Empty())
    AddNote(Rect, Name + QStringLiteral(": no threshold found"));
  if (Signal.NotFinite > 0) AddNote(Rect, NotFiniteNote(Signal.NotFinite));
}

void TChartPlot::DrawDelays(const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect =
      AddArea(&Row, 0, 0, QStringLiteral("Time in the recording (s)"), QStringLiteral("Delay (ms)"),
              QStringLiteral("Time"), QStringLiteral("s"), QStringLiteral("ms"));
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
    QCPGraph* Graph = AddGraph(Rect, QStringLiteral("LED %1 delays").arg(Led.Led),
                               QStringLiteral("LED %1 delay").arg(Led.Led), Series);
    SetScatter(Graph, kLedShapes[Colour], kLedColours[Colour], 6);
  }
  SetRanges(Rect, Times.Padded(0.02), Delays.Padded(0.1));
  AddLegend(Rect);
  if (Drawn == 0) AddNote(Rect, QStringLiteral("No delay to draw"));
  if (NotFinite > 0) AddNote(Rect, NotFiniteNote(NotFinite));
}

void TChartPlot::DrawRegression(const TAqdFigure& Figure, QCPLayoutGrid& Row) {
  QCPAxisRect* Rect =
      AddArea(&Row, 0, 1, QStringLiteral("Image line"), QStringLiteral("Mean delay (ms)"),
              QStringLiteral("Image line"), {}, QStringLiteral("ms"));
  TSeries Means;
  const std::size_t Count = std::min(Figure.LineY.size(), Figure.MeanDelayMs.size());
  for (std::size_t Index = 0; Index < Count; ++Index)
    Means.Add(Figure.LineY[Index], Figure.MeanDelayMs[Index]);
  QCPGraph* Points =
      AddGraph(Rect, QStringLiteral("Mean delay of each LED"), QStringLiteral("mean delay"), Means);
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
    QCPGraph* FitLine =
        AddGraph(Rect,
                 QStringLiteral("Delay = %1 × line %2 %3 ms")
                     .arg(QString::number(Figure.Slope, 'f', 4), Figure.Intercept < 0 ? "−" : "+",
                          QString::number(std::abs(Figure.Intercept), 'f', 2)),
                 QStringLiteral("fitted delay"), Fit);
    FitLine->setPen(LinePen(kVermilion, 1.6, Qt::DashLine));
  } else {
    AddNote(Rect, QStringLiteral("No regression line: it needs three LEDs with a delay"));
  }
  SetRanges(Rect, LineRange, Delays.Padded(0.15));
  AddLegend(Rect);
}

// ---- Read-out ----

const TChartPlot::TArea* TChartPlot::AreaOf(const QCPAxisRect* Rect) const {
  for (const TArea& Area : Areas)
    if (Area.Rect == Rect) return &Area;
  return nullptr;
}

QString TChartPlot::ReadoutAt(const QPointF& Position) const {
  QCPAxisRect* Rect = axisRectAt(Position);
  const TArea* Area = AreaOf(Rect);
  if (!Area || !Rect->rect().contains(Position.toPoint())) return {};
  constexpr double kReach = 24;  // pixels
  double Best = kReach * kReach;
  QString Text;
  for (QCPAbstractPlottable* Plottable : Rect->plottables()) {
    QCPPlottableInterface1D* Data = Plottable->interface1D();
    if (!Data || Data->dataCount() == 0 || Plottable->property("ReadoutName").isNull()) continue;
    QCPAxis* KeyAxis = Plottable->keyAxis();
    const double KeyPixel = KeyAxis->orientation() == Qt::Horizontal ? Position.x() : Position.y();
    const int Near = Data->findBegin(KeyAxis->pixelToCoord(KeyPixel), false);
    for (int Index = std::max(0, Near - 2); Index < std::min(Data->dataCount(), Near + 3);
         ++Index) {
      const double Key = Data->dataMainKey(Index), Value = Data->dataMainValue(Index);
      if (!std::isfinite(Value)) continue;
      const QPointF At = Plottable->coordsToPixels(Key, Value);
      const auto* Bars = qobject_cast<const QCPBars*>(Plottable);
      // A bar is reached anywhere along its length.
      const auto* Graph = qobject_cast<const QCPGraph*>(Plottable);
      // A line is read at the frame under the pointer, however far its value; a marker close
      // to the pointer still wins over it.
      const bool Line = Graph && Graph->lineStyle() != QCPGraph::lsNone;
      const double DX = Bars ? 0 : At.x() - Position.x();
      const double DY = Line ? kReach / 2 : At.y() - Position.y();
      const double Distance = Bars ? DY * DY : DX * DX + DY * DY;
      if (Distance >= Best) continue;
      if (Bars && Position.x() > At.x() + kReach) continue;
      Best = Distance;
      const QString Name = Plottable->property("ReadoutName").toString();
      if (Bars) {
        const double Half = Bars->width() / 2;
        Text =
            QStringLiteral("%1 %2 to %3: %4 %5")
                .arg(Name, QString::number(Key - Half, 'g', 7), QString::number(Key + Half, 'g', 7),
                     CountText(static_cast<std::size_t>(Value)), Area->KeyName.toLower());
      } else {
        const QString KeyText = Area->KeyName == QStringLiteral("Frame")
                                    ? QString::number(Key, 'f', 0)
                                    : QString::number(Key, 'f', 3);
        Text =
            QStringLiteral("%1 %2%3   %4 %5%6")
                .arg(Area->KeyName, KeyText,
                     Area->KeyUnit.isEmpty() ? QString() : QStringLiteral(" ") + Area->KeyUnit,
                     Name, QString::number(Value, 'f', 1),
                     Area->ValueUnit.isEmpty() ? QString() : QStringLiteral(" ") + Area->ValueUnit);
      }
    }
  }
  return Text;
}

}  // namespace nocturo::charts
