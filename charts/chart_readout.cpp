#include "charts/chart_readout.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_clock.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

namespace {

constexpr double kReach = 24;  // pixels

// The point read out so far: the nearest within reach.
struct TNearest {
  double Distance = kReach * kReach;  // squared, in pixels
  const TReadoutSeries* Series = nullptr;
  double Key = 0, Value = 0;
};

// Offers Nearest the points of Series about the key under the pointer.
void Search(const TReadoutSeries& Series, const QPointF& Position, TNearest& Nearest) {
  QCPAbstractPlottable* Plottable = Series.Plottable;
  if (!Plottable->visible()) return;
  QCPPlottableInterface1D* Data = Plottable->interface1D();
  if (!Data || Data->dataCount() == 0) return;
  QCPAxis* KeyAxis = Plottable->keyAxis();
  const double KeyPixel = KeyAxis->orientation() == Qt::Horizontal ? Position.x() : Position.y();
  const int Near = Data->findBegin(KeyAxis->pixelToCoord(KeyPixel), false);
  // A bar is reached anywhere along its length.
  const auto* Bars = qobject_cast<const QCPBars*>(Plottable);
  // A line is read at the frame under the pointer, however far its value; a marker close to the
  // pointer still wins over it.
  const auto* Graph = qobject_cast<const QCPGraph*>(Plottable);
  const bool Line = Graph && Graph->lineStyle() != QCPGraph::lsNone;
  for (int Index = std::max(0, Near - 2); Index < std::min(Data->dataCount(), Near + 3); ++Index) {
    const double Key = Data->dataMainKey(Index), Value = Data->dataMainValue(Index);
    if (!std::isfinite(Value)) continue;
    const QPointF At = Plottable->coordsToPixels(Key, Value);
    const double DX = Bars ? 0 : At.x() - Position.x();
    const double DY = Line ? kReach / 2 : At.y() - Position.y();
    const double Distance = Bars ? DY * DY : DX * DX + DY * DY;
    if (Distance >= Nearest.Distance) continue;
    if (Bars && Position.x() > At.x() + kReach) continue;
    Nearest = {Distance, &Series, Key, Value};
  }
}

// "signal − background 2300 to 2350: 12 frames"
QString BarText(const TChartArea& Area, const QCPBars& Bars, const QString& Name, double Key,
                double Value) {
  const double Half = Bars.width() / 2;
  return QStringLiteral("%1 %2 to %3: %4 %5")
      .arg(Name, QString::number(Key - Half, 'g', 7), QString::number(Key + Half, 'g', 7),
           CountText(static_cast<std::size_t>(Value)), Area.KeyName.toLower());
}

// "Frame 600   signal − background 2412.3 ADU", with the frame's time of day when known:
// "Frame 600  08:48:50.123 UT   signal − background 2412.3 ADU".
QString PointText(const TChartArea& Area, const QString& Name, double Key, double Value) {
  const QString KeyText = Area.KeyName == QStringLiteral("Frame") ? QString::number(Key, 'f', 0)
                                                                  : QString::number(Key, 'f', 3);
  QString Time;
  // A frame's time is the one read for it: frames between the points of a clock have none.
  if (Area.Clock && (Area.ClockExact || Area.KeyName != QStringLiteral("Frame"))) {
    const std::optional<double> Seconds =
        Area.ClockExact ? Area.Clock->ExactTimeOf(Key) : Area.Clock->TimeAt(Key);
    if (Seconds && std::isfinite(*Seconds))
      Time = QStringLiteral("  %1 UT").arg(TimeOfDayText(*Seconds));
  }
  return QStringLiteral("%1 %2%3%4   %5 %6%7")
      .arg(Area.KeyName, KeyText,
           Area.KeyUnit.isEmpty() ? QString() : QStringLiteral(" ") + Area.KeyUnit, Time, Name,
           QString::number(Value, 'f', 1),
           Area.ValueUnit.isEmpty() ? QString() : QStringLiteral(" ") + Area.ValueUnit);
}

}  // namespace

std::optional<TNearPoint> NearestPoint(const TChartArea& Area, const QPointF& Position) {
  if (!Area.Rect->rect().contains(Position.toPoint())) return std::nullopt;
  TNearest Nearest;
  for (const TReadoutSeries& Series : Area.Readouts) Search(Series, Position, Nearest);
  if (!Nearest.Series) return std::nullopt;
  return TNearPoint{Nearest.Series->Plottable, Nearest.Key, Nearest.Value};
}

QString AreaReadout(const TChartArea& Area, const QPointF& Position) {
  if (!Area.Rect->rect().contains(Position.toPoint())) return {};
  TNearest Nearest;
  for (const TReadoutSeries& Series : Area.Readouts) Search(Series, Position, Nearest);
  if (!Nearest.Series) return {};
  if (const auto* Bars = qobject_cast<const QCPBars*>(Nearest.Series->Plottable))
    return BarText(Area, *Bars, Nearest.Series->Name, Nearest.Key, Nearest.Value);
  return PointText(Area, Nearest.Series->Name, Nearest.Key, Nearest.Value);
}

}  // namespace nocturo::charts
