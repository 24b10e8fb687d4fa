#include "charts/chart_parts.h"

#include <QLocale>
#include <QPixmap>

namespace nocturo::charts {

namespace {

constexpr int kMaxBins = 100;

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

}  // namespace

QPen LinePen(const QColor& Colour, double Width, Qt::PenStyle Style) {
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

QString NotFiniteNote(std::size_t Count) {
  return Count == 1 ? QStringLiteral("1 value is not a finite number and is not drawn")
                    : QStringLiteral("%1 values are not finite numbers and are not drawn")
                          .arg(CountText(Count));
}

void SetScatter(QCPGraph* Graph, QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                double Size) {
  Graph->setLineStyle(QCPGraph::lsNone);
  const QCPScatterStyle Style(Shape, QPen(Colour, 1.2), QBrush(Colour), Size);
  Graph->setScatterStyle(Graph->dataCount() > kTracedMarkers ? QCPScatterStyle(MarkerPicture(Style))
                                                             : Style);
}

void AddLegendEntry(QCPAxisRect* Rect, const QString& Name, const QPen& Pen) {
  auto* Graph = new QCPGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  Graph->setPen(Pen);
}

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

}  // namespace nocturo::charts
