#include "charts/chart_graph.h"

#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace nocturo::charts {

namespace {

// Beyond this many points a series stamps its marker from a picture drawn once: tracing tens of
// thousands of smoothed outlines would make every redraw of a long recording slow.
constexpr int kTracedMarkers = 20000;
constexpr double kMarkerPen = 1.2;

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

void TChartGraph::SetZoomMarker(const QCPScatterStyle& Style) {
  ZoomMarker = Style;
  ZoomMarkerSize = Style.size();
  ZoomMarker.setSize(ZoomMarkerSize * GraphScale);
}

void TChartGraph::SetScale(double Scale) {
  GraphScale = Scale;
  ZoomMarker.setSize(ZoomMarkerSize * Scale);
  if (MarkerShape != QCPScatterStyle::ssNone) SetMarker(MarkerShape, MarkerColour, MarkerSize);
}

void TChartGraph::SetMarker(QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                            double Given) {
  MarkerShape = Shape;
  MarkerSize = Given;
  const double Size = Given * GraphScale;
  setLineStyle(QCPGraph::lsNone);
  const QCPScatterStyle Style(Shape, QPen(Colour, kMarkerPen), QBrush(Colour), Size);
  setScatterStyle(dataCount() > kTracedMarkers ? QCPScatterStyle(MarkerPicture(Style)) : Style);
  // A disc and a filled circle differ only in size.
  const bool Round = Shape == QCPScatterStyle::ssDisc || Shape == QCPScatterStyle::ssCircle;
  RoundDiameter = Round ? Size + kMarkerPen : 0;
  MarkerColour = Colour;
}

int TChartGraph::PointsInView() const {
  const QCPRange Keys = keyAxis()->range();
  const auto Begin = mDataContainer->findBegin(Keys.lower, false);
  const auto End = mDataContainer->findEnd(Keys.upper, false);
  return static_cast<int>(End - Begin);
}

void TChartGraph::draw(QCPPainter* Painter) {
  if (mLineStyle != lsNone && ZoomMarker.shape() != QCPScatterStyle::ssNone) {
    const bool Few = PointsInView() <= kMarkersInView;
    mScatterStyle = Few ? ZoomMarker : QCPScatterStyle();
  }
  QCPGraph::draw(Painter);
}

void TChartGraph::drawScatterPlot(QCPPainter* Painter, const QVector<QPointF>& Scatters,
                                  const QCPScatterStyle& Style) const {
  const bool Dense = Scatters.size() >= kEnvelopeFrom && RoundDiameter > 0;
  if (!EnvelopeAllowed || !Dense || keyAxis()->orientation() != Qt::Horizontal)
    return QCPGraph::drawScatterPlot(Painter, Scatters, Style);
  DrawEnvelope(Painter, Scatters);
}

void TChartGraph::DrawEnvelope(QCPPainter* Painter, const QVector<QPointF>& Scatters) const {
  const QPixmap Marker =
      MarkerPicture(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(MarkerColour, kMarkerPen),
                                    QBrush(MarkerColour), RoundDiameter - kMarkerPen));
  // Each marker at the whole pixel where QCustomPlot stamps its picture: the corner of the
  // picture, Half from its centre.
  const double Half = Marker.width() / 2.0;
  const auto Corner = [Half](double At) { return qRound(At - Half); };

  // The markers by pixel column, each column's rows sorted (a counting sort by column).
  const QRect Area = keyAxis()->axisRect()->rect();
  const int Margin = Marker.width();
  const int Left = Area.left() - 2 * Margin;
  const int Columns = Area.width() + 4 * Margin + 1;
  std::vector<int> Starts(static_cast<std::size_t>(Columns) + 1, 0);
  const auto ColumnOf = [&](const QPointF& Point) { return Corner(Point.x()) - Left; };
  for (const QPointF& Point : Scatters) {
    const int Column = ColumnOf(Point);
    if (Column >= 0 && Column < Columns) ++Starts[static_cast<std::size_t>(Column) + 1];
  }
  for (int Column = 0; Column < Columns; ++Column) Starts[Column + 1] += Starts[Column];
  std::vector<int> Rows(static_cast<std::size_t>(Starts.back()));
  std::vector<int> Filled(Starts.begin(), Starts.end() - 1);
  for (const QPointF& Point : Scatters) {
    const int Column = ColumnOf(Point);
    if (Column >= 0 && Column < Columns && std::isfinite(Point.y()))
      Rows[static_cast<std::size_t>(Filled[Column]++)] = Corner(Point.y());
  }

  // Every run of markers one pixel apart or closer: a stroke, or a dot for a marker alone; each
  // by the centres of its markers.
  QVector<QLineF> Strokes;
  QVector<QPointF> Dots;
  for (int Column = 0; Column < Columns; ++Column) {
    const auto Begin = Rows.begin() + Starts[Column];
    const auto End = Rows.begin() + Filled[Column];
    std::sort(Begin, End);
    const double X = Left + Column + Half;
    for (auto Run = Begin; Run != End;) {
      auto Last = Run;
      while (Last + 1 != End && *(Last + 1) - *Last <= 1) ++Last;
      if (*Last == *Run)
        Dots.append(QPointF(X, *Run + Half));
      else
        Strokes.append(QLineF(X, *Run + Half, X, *Last + Half));
      Run = Last + 1;
    }
  }
  applyScattersAntialiasingHint(Painter);
  if (Painter->modes().testFlag(QCPPainter::pmVectorized)) {
    // A PDF or SVG drawing holds the strokes as they are.
    Painter->setPen(QPen(MarkerColour, RoundDiameter, Qt::SolidLine, Qt::RoundCap));
    Painter->setBrush(Qt::NoBrush);
    Painter->drawLines(Strokes);
    Painter->drawPoints(Dots);
    return;
  }
  // On pixels a stroke is its body, filled, and a marker at each end: the same shape, drawn for
  // a fraction of what round caps cost.
  const auto Stamp = [&](double X, double Y) {
    Painter->drawPixmap(QPointF(X - Half, Y - Half), Marker);
  };
  // Markers a pixel apart leave their union a little narrower between them than at their
  // centres: the body takes the mean of the two widths.
  const double Radius = RoundDiameter / 2;
  const double Body = Radius + std::sqrt(std::max(0.0, Radius * Radius - 0.25));
  for (const QLineF& Stroke : Strokes) {
    Painter->fillRect(QRectF(Stroke.x1() - Body / 2, Stroke.y1(), Body, Stroke.y2() - Stroke.y1()),
                      MarkerColour);
    Stamp(Stroke.x1(), Stroke.y1());
    Stamp(Stroke.x2(), Stroke.y2());
  }
  for (const QPointF& Dot : Dots) Stamp(Dot.x(), Dot.y());
}

}  // namespace nocturo::charts
