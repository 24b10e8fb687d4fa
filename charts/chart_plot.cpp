#include "charts/chart_plot.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "charts/chart_checks.h"
#include "charts/chart_clock.h"
#include "charts/chart_detectability.h"
#include "charts/chart_link.h"
#include "charts/chart_readout.h"

namespace nocturo::charts {

namespace {

// A wheel step zooms by this factor, as QCustomPlot's own wheel does.
constexpr double kWheelZoom = 0.85;
// A press and release this close together are a click, not a drag.
constexpr double kClickReach = 4;
constexpr int kMostTicks = 10;

}  // namespace

TChartPlot::TChartPlot(QWidget* Parent) : QCustomPlot(Parent) {
  setBackground(Qt::white);
  setPlottingHint(QCP::phCacheLabels, true);
  setNoAntialiasingOnDrag(true);
  // The wheel is this class's own: it zooms one axis at a time.
  setInteractions(QCP::iRangeDrag);
  // Each area has a legend of its own, filled when the area is drawn.
  setAutoAddPlottableToLegend(false);
  QFont Font(QStringLiteral("Liberation Sans"));
  Font.setStyleHint(QFont::SansSerif);
  Font.setPixelSize(12);
  setFont(Font);
  // The labels' widths follow the zoom (frame 9 to frame 999,999).
  connect(this, &QCustomPlot::beforeReplot, this, &TChartPlot::SpaceTicks);
}

void TChartPlot::ShowFigure(const TChartFigure& Figure, const QString& Title) {
  TimeAxes = false;
  Canvas.Clear(Title);
  ChartTitle = Title;
  // The exports name their document after it.
  setProperty("ChartTitle", Title);
  std::visit(
      [this](const auto& Kind) {
        using TKind = std::decay_t<decltype(Kind)>;
        if constexpr (std::is_same_v<TKind, TCosFigure>) DrawOccultedSignal(Canvas, Kind);
        if constexpr (std::is_same_v<TKind, TCtsFigure>) DrawTimestamps(Canvas, Kind);
        if constexpr (std::is_same_v<TKind, TAqdFigure>) DrawAcquisitionDelay(Canvas, Kind);
        if constexpr (std::is_same_v<TKind, TDetFigure>) DrawDetectabilityPanels(Canvas, Kind);
      },
      Figure);
  FitTo(size());
  // Drawn when next shown: an export draws its own picture.
  replot(rpQueuedReplot);
}

void TChartPlot::ResetView() {
  for (const auto& Link : Canvas.Links()) Link->Suspend(true);
  for (const TChartArea& Area : Canvas.Areas()) {
    Area.Rect->axis(QCPAxis::atBottom)->setRange(Area.KeyRange);
    Area.Rect->axis(QCPAxis::atLeft)->setRange(Area.ValueRange);
  }
  for (const auto& Link : Canvas.Links()) Link->Suspend(false);
  replot();
}

QString TChartPlot::ReadoutAt(const QPointF& Position) const {
  const TChartArea* Area = Canvas.AreaOf(axisRectAt(Position));
  return Area ? AreaReadout(*Area, Position) : QString();
}

void TChartPlot::FitTo(QSize Size) {
  if (Size.isEmpty()) return;
  Canvas.ApplyStyle(ChartStyleFor(Size));
  setViewport(QRect(QPoint(0, 0), Size));
  // Ticks and legends are fitted to the areas' sizes, which a layout gives.
  updateLayout();
  WrapLegends();
  updateLayout();
  SpaceTicks();
}

// As many ticks as their labels leave room for, two to ten.
void TChartPlot::SpaceTicks() {
  for (const TChartArea& Area : Canvas.Areas()) {
    for (QCPAxis* Axis : {Area.Rect->axis(QCPAxis::atBottom), Area.Rect->axis(QCPAxis::atLeft)}) {
      const QFontMetricsF Metrics(Axis->tickLabelFont());
      double Room = 0;
      if (Axis->orientation() == Qt::Horizontal) {
        const QCPRange Range = Axis->range();
        const double Largest = std::max(std::abs(Range.lower), std::abs(Range.upper));
        const QString Widest = dynamic_cast<TTimeOfDayTicker*>(Axis->ticker().data())
                                   ? QStringLiteral("00:00:00.00")
                                   : QString::number(Largest, 'g', 6) + QStringLiteral("0");
        Room = Axis->axisRect()->width() / (Metrics.horizontalAdvance(Widest) * 1.6);
      } else {
        Room = Axis->axisRect()->height() / (Metrics.height() * 2.5);
      }
      Axis->ticker()->setTickCount(std::clamp(static_cast<int>(Room), 2, kMostTicks));
    }
  }
}

// Each legend in as many columns as its area's width holds.
void TChartPlot::WrapLegends() {
  for (QCPLegend* Legend : Canvas.Legends()) {
    // The legend stands in the first column of its area's cell (the area's own; a histogram
    // takes the next): the column's share of the cell's width is its room.
    const auto* Strip = qobject_cast<QCPLayoutGrid*>(Legend->layout());
    const auto* Cell = Strip ? qobject_cast<QCPLayoutGrid*>(Strip->layout()) : nullptr;
    double Width = width();
    if (Cell) {
      double Stretch = 0;
      for (const double Factor : Cell->columnStretchFactors()) Stretch += Factor;
      Width = Cell->outerRect().width() * Cell->columnStretchFactors().value(0, 1) /
              std::max(Stretch, 1e-9);
    }
    // The most columns, up to four, whose widest items still fit.
    for (int Columns = 4; Columns >= 1; --Columns) {
      Legend->setWrap(Columns);
      Legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);  // the items moved to the wrap
      if (Legend->minimumOuterSizeHint().width() <= Width) break;
    }
  }
}

bool TChartPlot::HasTimeOfDay() const {
  return std::any_of(Canvas.Areas().begin(), Canvas.Areas().end(),
                     [](const TChartArea& Area) { return Area.Clock != nullptr; });
}

void TChartPlot::SetTimeOfDayAxes(bool On) {
  TimeAxes = On && HasTimeOfDay();
  for (const TChartArea& Area : Canvas.Areas()) {
    if (!Area.Clock) continue;
    QCPAxis* Keys = Area.Rect->axis(QCPAxis::atBottom);
    const int Ticks = Keys->ticker()->tickCount();
    Keys->setTicker(TimeAxes ? QSharedPointer<QCPAxisTicker>(new TTimeOfDayTicker(Area.Clock))
                             : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    Keys->ticker()->setTickCount(Ticks);
    if (!Area.KeyLabel.isEmpty())
      Keys->setLabel(TimeAxes ? QStringLiteral("Time (UT)") : Area.KeyLabel);
  }
  replot();
}

std::vector<QCPAxis*> TChartPlot::RecordingAxes() const {
  std::vector<QCPAxis*> Axes;
  std::vector<const TKeyLink*> Moved;
  for (const TChartArea& Area : Canvas.Areas()) {
    if (!Area.AlongRecording) continue;
    QCPAxis* Axis = Area.Rect->axis(QCPAxis::atBottom);
    // One axis of a link moves the others.
    const TKeyLink* Link = nullptr;
    for (const auto& Each : Canvas.Links())
      if (Each->Contains(Axis)) Link = Each.get();
    if (Link && std::find(Moved.begin(), Moved.end(), Link) != Moved.end()) continue;
    if (Link) Moved.push_back(Link);
    Axes.push_back(Axis);
  }
  return Axes;
}

void TChartPlot::ZoomRecording(double Factor) {
  for (QCPAxis* Axis : RecordingAxes()) Axis->scaleRange(Factor, Axis->range().center());
  replot();
}

void TChartPlot::PanRecording(double Fraction) {
  for (QCPAxis* Axis : RecordingAxes()) Axis->moveRange(Axis->range().size() * Fraction);
  replot();
}

void TChartPlot::PanValues(double Fraction) {
  for (const TChartArea& Area : Canvas.Areas()) {
    if (!Area.AlongRecording) continue;
    QCPAxis* Values = Area.Rect->axis(QCPAxis::atLeft);
    Values->moveRange(Values->range().size() * Fraction);
  }
  replot();
}

const TChartArea* TChartPlot::AreaNear(const QPointF& Position) const {
  for (const TChartArea& Area : Canvas.Areas())
    if (Area.Rect->outerRect().contains(Position.toPoint())) return &Area;
  return nullptr;
}

bool TChartPlot::ToggleSeries(QCPAbstractPlottable* Series) {
  if (!Canvas.Toggle(Series)) return false;
  replot(rpQueuedReplot);
  return true;
}

bool TChartPlot::ClickAt(const QPointF& Position) {
  for (QCPLegend* Legend : Canvas.Legends()) {
    for (int Index = 0; Index < Legend->itemCount(); ++Index) {
      auto* Item = qobject_cast<QCPPlottableLegendItem*>(Legend->item(Index));
      if (!Item || !Item->outerRect().contains(Position.toPoint())) continue;
      const bool Toggled = Canvas.Toggle(Item->plottable());
      if (Toggled) replot();
      return Toggled;
    }
  }
  const TChartArea* Area = AreaNear(Position);
  if (!Area || !Area->Click || !Area->Click(Position)) return false;
  replot();
  return true;
}

void TChartPlot::wheelEvent(QWheelEvent* Event) {
  const QPointF At = Event->position();
  const TChartArea* Area = AreaNear(At);
  const double Steps = Event->angleDelta().y() / 120.0;
  if (!Area || Steps == 0) return;
  const QRect Inner = Area->Rect->rect();
  const bool OverValueAxis = At.x() < Inner.left();
  const bool Values =
      Area->WheelZoomsValues || OverValueAxis || Event->modifiers().testFlag(Qt::ControlModifier);
  QCPAxis* Axis = Area->Rect->axis(Values ? QCPAxis::atLeft : QCPAxis::atBottom);
  Axis->scaleRange(std::pow(kWheelZoom, Steps), Axis->pixelToCoord(Values ? At.y() : At.x()));
  replot(rpQueuedReplot);
  Event->accept();
}

void TChartPlot::mousePressEvent(QMouseEvent* Event) {
  PressedAt = Event->position();
  QCustomPlot::mousePressEvent(Event);
}

void TChartPlot::mouseReleaseEvent(QMouseEvent* Event) {
  const bool Click = Event->button() == Qt::LeftButton &&
                     QLineF(PressedAt, Event->position()).length() < kClickReach &&
                     !Event->modifiers().testFlag(Qt::ControlModifier);
  QCustomPlot::mouseReleaseEvent(Event);
  if (Click) ClickAt(Event->position());
}

void TChartPlot::resizeEvent(QResizeEvent* Event) {
  FitTo(Event->size());
  QCustomPlot::resizeEvent(Event);
}

}  // namespace nocturo::charts
