/*
 * Keeps a QCustomPlot's layout along with records of what is drawn on it. The layout is a title
 * row over a body grid. The records cover areas (an axis rect with its key and value names and
 * units, ranges, clock, readouts, notes and click handler), legends, notes, series shown on demand
 * and key links. Clear lays down the title and the body grid that Body casts back. Drawing code
 * then adds areas, graphs, legends and notes through the canvas, and ApplyStyle restyles only what
 * has been recorded. Every lookup from a rect to its area is a linear search of ChartAreas through
 * AreaOf.
 */
#include "charts/chart_canvas.h"

#include <algorithm>

#include "charts/chart_clock.h"
#include "charts/chart_graph.h"
#include "charts/chart_link.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

TChartCanvas::TChartCanvas(QCustomPlot& Plot) : Owner(Plot) {}

TChartCanvas::~TChartCanvas() = default;

// The canvas's records point at the plot's items, legends and areas, so they are dropped together
// with them. The body grid then returns in row 1.
void TChartCanvas::Clear(const QString& Title) {
  KeyLinks.clear();
  Toggled.clear();
  ChartLegends.clear();
  NoteItems.clear();
  Owner.clearItems();
  Owner.clearPlottables();
  Owner.plotLayout()->clear();
  ChartAreas.clear();
  ChartNotes.clear();
  TitleElement = new QCPTextElement(&Owner, Title, FontOf(ChartStyle.TitlePixels, true));
  Owner.plotLayout()->addElement(0, 0, TitleElement);
  Owner.plotLayout()->addElement(1, 0, new QCPLayoutGrid);
  // The small stretch keeps the title row at its minimum height, leaving the rest to the body.
  Owner.plotLayout()->setRowStretchFactor(0, 0.01);
}

QCPLayoutGrid* TChartCanvas::Body() const {
  return static_cast<QCPLayoutGrid*>(Owner.plotLayout()->element(1, 0));
}

QFont TChartCanvas::FontOf(int Pixels, bool Bold) const {
  QFont Font = Owner.font();
  // Clamped to at least one pixel, since QFont refuses a size of zero or less.
  Font.setPixelSize(std::max(1, Pixels));
  Font.setBold(Bold);
  return Font;
}

// AddLegend later casts the rect's layout to a grid and fills row 0, so only areas made with
// OwnCell can take a legend.
QCPAxisRect* TChartCanvas::AddArea(QCPLayoutGrid* Parent, int Row, int Column,
                                   const TAreaOptions& Options) {
  // A cell of two rows: the legend above, the plot area below it, so the legend hides no point.
  auto* Rect = new QCPAxisRect(&Owner);
  if (Options.OwnCell) {
    auto* Cell = new QCPLayoutGrid;
    Parent->addElement(Row, Column, Cell);
    Cell->addElement(1, 0, Rect);
    Cell->setRowSpacing(0);
  } else {
    Parent->addElement(Row, Column, Rect);
  }
  for (QCPAxis* Axis : Rect->axes())
    Axis->grid()->setPen(LinePen(QColor(0xdd, 0xdd, 0xdd), 0, Qt::SolidLine));
  Rect->axis(QCPAxis::atBottom)->setLabel(Options.KeyLabel);
  Rect->axis(QCPAxis::atLeft)->setLabel(Options.ValueLabel);
  // Stacked areas share their left edge so their frame axes line up.
  const QString GroupName = QStringLiteral("Column%1").arg(Column);
  // findChild searches the whole plot, so every area in the same column shares one margin group
  // even across nested grids. The LED panels and the delays, all in column 0, line up.
  auto* Group = Owner.findChild<QCPMarginGroup*>(GroupName);
  if (!Group) {
    Group = new QCPMarginGroup(&Owner);
    Group->setObjectName(GroupName);
  }
  Rect->setMarginGroup(QCP::msLeft | QCP::msRight, Group);
  ChartAreas.push_back({.Rect = Rect,
                        .KeyName = Options.KeyName.isEmpty() ? Options.KeyLabel : Options.KeyName,
                        .KeyUnit = Options.KeyUnit,
                        .ValueUnit = Options.ValueUnit,
                        .KeyLabel = Options.KeyLabel,
                        .AlongRecording = Options.AlongRecording,
                        .WheelZoomsValues = Options.WheelZoomsValues});
  return Rect;
}

// Passes the series' Sorted flag on to QCustomPlot's data container as already-sorted, so sorted
// data is not sorted again.
TChartGraph* TChartCanvas::AddGraph(QCPAxisRect* Rect, const QString& Name,
                                    const QString& ReadoutName, const TSeries& Series) {
  auto* Graph = new TChartGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  AddReadout(Rect, Graph, ReadoutName);
  Graph->setAdaptiveSampling(true);
  Graph->data()->set(Series.Points, Series.Sorted);
  return Graph;
}

// The graph starts empty and hidden. Fill runs on the first Toggle only and is then cleared, so
// its data is built once.
TChartGraph* TChartCanvas::AddToggledGraph(QCPAxisRect* Rect, const QString& Name,
                                           const QString& ReadoutName,
                                           std::function<void(QCPGraph&)> Fill) {
  TChartGraph* Graph = AddGraph(Rect, Name, ReadoutName, TSeries{});
  Graph->setVisible(false);
  Toggled.push_back({Graph, std::move(Fill)});
  return Graph;
}

// Returns false for any plottable not added through AddToggledGraph, leaving the click to other
// handlers.
bool TChartCanvas::Toggle(QCPAbstractPlottable* Plottable) {
  const auto Found =
      std::find_if(Toggled.begin(), Toggled.end(),
                   [Plottable](const TToggledSeries& Series) { return Series.Graph == Plottable; });
  if (Found == Toggled.end()) return false;
  if (Found->Fill) {
    Found->Fill(*Found->Graph);
    Found->Fill = nullptr;
  }
  const bool Shown = !Found->Graph->visible();
  Found->Graph->setVisible(Shown);
  // A hidden series keeps its entry, greyed.
  for (QCPLegend* Legend : ChartLegends)
    if (QCPPlottableLegendItem* Item = Legend->itemWithPlottable(Found->Graph))
      Item->setTextColor(Shown ? kBlack : QColor(0x99, 0x99, 0x99));
  return true;
}

void TChartCanvas::AddReadout(QCPAxisRect* Rect, QCPAbstractPlottable* Plottable,
                              const QString& Name) {
  if (TChartArea* Area = FindArea(Rect)) Area->Readouts.push_back({Plottable, Name});
}

// Only plottables already in the rect and carrying a name are listed, so call this after adding
// the graphs. Series shown on demand start greyed because they start hidden. Four entries fill
// each row before wrapping.
QCPLegend* TChartCanvas::AddLegend(QCPAxisRect* Rect) {
  auto* Legend = new QCPLegend;
  // The legend keeps its own width at the left; an empty element takes the rest of the row.
  auto* Strip = new QCPLayoutGrid;
  auto* Cell = static_cast<QCPLayoutGrid*>(Rect->layout());
  Cell->addElement(0, 0, Strip);
  Cell->setRowStretchFactor(0, 0.001);
  Strip->addElement(0, 0, Legend);
  Strip->addElement(0, 1, new QCPLayoutElement(&Owner));
  Strip->setColumnStretchFactor(0, 0.001);
  Legend->setLayer(QStringLiteral("legend"));
  Legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  Legend->setWrap(4);
  Legend->setBrush(Qt::NoBrush);
  Legend->setBorderPen(Qt::NoPen);
  for (QCPAbstractPlottable* Plottable : Rect->plottables())
    if (!Plottable->name().isEmpty()) Plottable->addToLegend(Legend);
  for (const TToggledSeries& Series : Toggled)
    if (QCPPlottableLegendItem* Item = Legend->itemWithPlottable(Series.Graph))
      Item->setTextColor(QColor(0x99, 0x99, 0x99));
  ChartLegends.push_back(Legend);
  return Legend;
}

void TChartCanvas::AddNote(QCPAxisRect* Rect, const QString& Text) {
  ChartNotes.append(Text);
  // Notes of one area stack from its centre downwards.
  TChartArea* Area = FindArea(Rect);
  // Notes of one area sit at 0.35, 0.49, 0.63 and so on of its height. A rect with no area puts
  // every note at 0.35.
  const int Before = Area ? Area->Notes++ : 0;
  auto* Note = new QCPItemText(&Owner);
  Note->setClipAxisRect(Rect);
  Note->setClipToAxisRect(true);
  Note->position->setType(QCPItemPosition::ptAxisRectRatio);
  Note->position->setAxisRect(Rect);
  Note->position->setCoords(0.5, 0.35 + 0.14 * Before);
  Note->setPositionAlignment(Qt::AlignCenter);
  Note->setText(Text);
  Note->setColor(kBlack);
  Note->setBrush(QColor(255, 255, 255, 235));
  Note->setPen(QPen(kVermilion, 1.5));
  Note->setLayer(QStringLiteral("legend"));
  NoteItems.push_back(Note);
}

// The ranges are also stored in the area, so they remain its starting view after any pan or zoom.
void TChartCanvas::SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values) {
  Rect->axis(QCPAxis::atBottom)->setRange(Keys);
  Rect->axis(QCPAxis::atLeft)->setRange(Values);
  if (TChartArea* Area = FindArea(Rect)) {
    Area->KeyRange = Keys;
    Area->ValueRange = Values;
  }
}

void TChartCanvas::SetClock(QCPAxisRect* Rect, std::shared_ptr<const TKeyClock> Clock, bool Exact) {
  TChartArea* Area = FindArea(Rect);
  // A null or empty clock leaves any earlier clock in place.
  if (!Area || !Clock || Clock->Empty()) return;
  Area->Clock = std::move(Clock);
  Area->ClockExact = Exact;
}

void TChartCanvas::SetClick(QCPAxisRect* Rect, std::function<bool(QPointF)> Click) {
  if (TChartArea* Area = FindArea(Rect)) Area->Click = std::move(Click);
}

TKeyLink& TChartCanvas::AddLink() {
  return *KeyLinks.emplace_back(std::make_unique<TKeyLink>());
}

// Restyles only the areas, legends, notes and graphs already made, so run it after drawing. Scaled
// truncates: at scale 1.5 a tick of 5 pixels becomes 7.
void TChartCanvas::ApplyStyle(const TChartStyle& Style) {
  ChartStyle = Style;
  const QFont Text = FontOf(Style.TextPixels);
  const auto Scaled = [&Style](double Pixels) { return static_cast<int>(Pixels * Style.Scale); };
  // TitleElement exists only after the first Clear.
  if (TitleElement) TitleElement->setFont(FontOf(Style.TitlePixels, true));
  const auto StyleAxes = [&](QCPAxisRect* Rect) {
    for (QCPAxis* Axis : Rect->axes()) {
      Axis->setLabelFont(Text);
      Axis->setTickLabelFont(Text);
      Axis->setLabelPadding(Scaled(4));
      Axis->setTickLabelPadding(Scaled(4));
      Axis->setTickLength(0, Scaled(5));
      Axis->setSubTickLength(0, Scaled(2));
    }
  };
  for (const TChartArea& Area : ChartAreas) {
    Area.Rect->setMinimumSize(Style.MinAreaWidth, Style.MinAreaHeight);
    StyleAxes(Area.Rect);
  }
  for (QCPLegend* Legend : ChartLegends) {
    Legend->setFont(Text);
    Legend->setIconSize(Scaled(32), Scaled(18));
    Legend->setMargins(QMargins(Scaled(12), Scaled(2), 0, 0));
    Legend->setColumnSpacing(Scaled(18));
  }
  // Panels drawn straight onto the plot (the detectability chart's) keep their own layout, with
  // their text sized as the rest.
  for (QCPAxisRect* Rect : Owner.axisRects())
    if (!AreaOf(Rect)) StyleAxes(Rect);
  for (QCPItemText* Note : NoteItems) {
    Note->setFont(FontOf(Style.NotePixels));
    Note->setPadding(QMargins(Scaled(10), Scaled(6), Scaled(10), Scaled(6)));
  }
  for (int Index = 0; Index < Owner.graphCount(); ++Index)
    if (auto* Graph = qobject_cast<TChartGraph*>(Owner.graph(Index))) Graph->SetScale(Style.Scale);
  // The level lines read it when they draw.
  Owner.setProperty("ChartScale", Style.Scale);
  Owner.setFont(Text);
}

const TChartArea* TChartCanvas::AreaOf(const QCPAxisRect* Rect) const {
  const auto Found = std::find_if(ChartAreas.begin(), ChartAreas.end(),
                                  [Rect](const TChartArea& Area) { return Area.Rect == Rect; });
  return Found == ChartAreas.end() ? nullptr : &*Found;
}

// Reuses the const lookup, then lifts const on the canvas's own element.
TChartArea* TChartCanvas::FindArea(const QCPAxisRect* Rect) {
  return const_cast<TChartArea*>(std::as_const(*this).AreaOf(Rect));
}

}  // namespace nocturo::charts
