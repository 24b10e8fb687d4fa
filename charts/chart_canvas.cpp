#include "charts/chart_canvas.h"

#include <algorithm>

#include "charts/chart_parts.h"

namespace nocturo::charts {

void TChartCanvas::Clear(const QString& Title) {
  Owner.clearItems();
  Owner.clearPlottables();
  Owner.plotLayout()->clear();
  ChartAreas.clear();
  ChartNotes.clear();
  QFont TitleFont = Owner.font();
  TitleFont.setPointSizeF(Owner.font().pointSizeF() * 1.3);
  TitleFont.setBold(true);
  Owner.plotLayout()->addElement(0, 0, new QCPTextElement(&Owner, Title, TitleFont));
  Owner.plotLayout()->addElement(1, 0, new QCPLayoutGrid);
  Owner.plotLayout()->setRowStretchFactor(0, 0.01);
}

QCPLayoutGrid* TChartCanvas::Body() const {
  return static_cast<QCPLayoutGrid*>(Owner.plotLayout()->element(1, 0));
}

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
  for (QCPAxis* Axis : Rect->axes()) {
    Axis->setLabelFont(Owner.font());
    Axis->setTickLabelFont(Owner.font());
    Axis->grid()->setPen(LinePen(QColor(0xdd, 0xdd, 0xdd), 0, Qt::SolidLine));
  }
  Rect->axis(QCPAxis::atBottom)->setLabel(Options.KeyLabel);
  Rect->axis(QCPAxis::atLeft)->setLabel(Options.ValueLabel);
  // Stacked areas share their left edge so their frame axes line up.
  const QString GroupName = QStringLiteral("Column%1").arg(Column);
  auto* Group = Owner.findChild<QCPMarginGroup*>(GroupName);
  if (!Group) {
    Group = new QCPMarginGroup(&Owner);
    Group->setObjectName(GroupName);
  }
  Rect->setMarginGroup(QCP::msLeft | QCP::msRight, Group);
  ChartAreas.push_back({.Rect = Rect,
                        .KeyName = Options.KeyName.isEmpty() ? Options.KeyLabel : Options.KeyName,
                        .KeyUnit = Options.KeyUnit,
                        .ValueUnit = Options.ValueUnit});
  return Rect;
}

QCPGraph* TChartCanvas::AddGraph(QCPAxisRect* Rect, const QString& Name, const QString& ReadoutName,
                                 const TSeries& Series) {
  auto* Graph = new QCPGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  AddReadout(Rect, Graph, ReadoutName);
  Graph->setAdaptiveSampling(true);
  const bool Sorted = std::is_sorted(Series.Keys.begin(), Series.Keys.end());
  Graph->setData(Series.Keys, Series.Values, Sorted);
  return Graph;
}

void TChartCanvas::AddReadout(QCPAxisRect* Rect, QCPAbstractPlottable* Plottable,
                              const QString& Name) {
  if (TChartArea* Area = FindArea(Rect)) Area->Readouts.push_back({Plottable, Name});
}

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
  Legend->setFont(Owner.font());
  Legend->setBrush(Qt::NoBrush);
  Legend->setBorderPen(Qt::NoPen);
  Legend->setMargins(QMargins(12, 2, 0, 0));
  Legend->setColumnSpacing(18);
  for (QCPAbstractPlottable* Plottable : Rect->plottables())
    if (!Plottable->name().isEmpty()) Plottable->addToLegend(Legend);
  return Legend;
}

void TChartCanvas::AddNote(QCPAxisRect* Rect, const QString& Text) {
  ChartNotes.append(Text);
  // Notes of one area stack from its centre downwards.
  TChartArea* Area = FindArea(Rect);
  const int Before = Area ? Area->Notes++ : 0;
  auto* Note = new QCPItemText(&Owner);
  Note->setClipAxisRect(Rect);
  Note->setClipToAxisRect(true);
  Note->position->setType(QCPItemPosition::ptAxisRectRatio);
  Note->position->setAxisRect(Rect);
  Note->position->setCoords(0.5, 0.35 + 0.14 * Before);
  Note->setPositionAlignment(Qt::AlignCenter);
  QFont Font = Owner.font();
  Font.setPointSizeF(Owner.font().pointSizeF() * 1.15);
  Note->setFont(Font);
  Note->setText(Text);
  Note->setColor(kBlack);
  Note->setBrush(QColor(255, 255, 255, 235));
  Note->setPen(QPen(kVermilion, 1.5));
  Note->setPadding(QMargins(10, 6, 10, 6));
  Note->setLayer(QStringLiteral("legend"));
}

void TChartCanvas::SetRanges(QCPAxisRect* Rect, QCPRange Keys, QCPRange Values) {
  Rect->axis(QCPAxis::atBottom)->setRange(Keys);
  Rect->axis(QCPAxis::atLeft)->setRange(Values);
  if (TChartArea* Area = FindArea(Rect)) {
    Area->KeyRange = Keys;
    Area->ValueRange = Values;
  }
}

const TChartArea* TChartCanvas::AreaOf(const QCPAxisRect* Rect) const {
  const auto Found = std::find_if(ChartAreas.begin(), ChartAreas.end(),
                                  [Rect](const TChartArea& Area) { return Area.Rect == Rect; });
  return Found == ChartAreas.end() ? nullptr : &*Found;
}

TChartArea* TChartCanvas::FindArea(const QCPAxisRect* Rect) {
  return const_cast<TChartArea*>(std::as_const(*this).AreaOf(Rect));
}

}  // namespace nocturo::charts
