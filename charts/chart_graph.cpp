#include "charts/chart_graph.h"

#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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
  if (!DrawnAsEnvelope(Painter)) QCPGraph::draw(Painter);
}

// A dense series on linear axes goes straight from its points to its envelope, without the
// picking of points QCustomPlot makes for its markers.
bool TChartGraph::DrawnAsEnvelope(QCPPainter* Painter) const {
  const QCPAxis* Keys = keyAxis();
  const QCPAxis* Values = valueAxis();
  if (!EnvelopeAllowed || RoundDiameter <= 0 || mLineStyle != lsNone ||
      Keys->orientation() != Qt::Horizontal || Keys->scaleType() != QCPAxis::stLinear ||
      Values->scaleType() != QCPAxis::stLinear)
    return false;
  const auto Begin = mDataContainer->findBegin(Keys->range().lower);
  const auto End = mDataContainer->findEnd(Keys->range().upper);
  if (End - Begin < kEnvelopeFrom) return false;
  // Pixel = pixel of the range's start + distance from it × pixels per unit.
  const double KeyStart = Keys->range().lower, KeyPixel = Keys->coordToPixel(KeyStart);
  const double KeyScale = Keys->coordToPixel(KeyStart + 1) - KeyPixel;
  const double ValueStart = Values->range().lower, ValuePixel = Values->coordToPixel(ValueStart);
  const double ValueScale = Values->coordToPixel(ValueStart + 1) - ValuePixel;
  DrawEnvelope(Painter, [&](const auto& Visit) {
    for (auto It = Begin; It != End; ++It)
      if (!std::isnan(It->value))
        Visit(KeyPixel + (It->key - KeyStart) * KeyScale,
              ValuePixel + (It->value - ValueStart) * ValueScale);
  });
  return true;
}

void TChartGraph::drawScatterPlot(QCPPainter* Painter, const QVector<QPointF>& Scatters,
                                  const QCPScatterStyle& Style) const {
  const bool Dense = Scatters.size() >= kEnvelopeFrom && RoundDiameter > 0;
  if (!EnvelopeAllowed || !Dense || keyAxis()->orientation() != Qt::Horizontal)
    return QCPGraph::drawScatterPlot(Painter, Scatters, Style);
  DrawEnvelope(Painter, [&Scatters](const auto& Visit) {
    for (const QPointF& Point : Scatters) Visit(Point.x(), Point.y());
  });
}

template <typename TEachPoint>
void TChartGraph::DrawEnvelope(QCPPainter* Painter, const TEachPoint& EachPoint) const {
  const QPixmap Marker =
      MarkerPicture(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(MarkerColour, kMarkerPen),
                                    QBrush(MarkerColour), RoundDiameter - kMarkerPen));
  // Each marker at the whole pixel where QCustomPlot stamps its picture: the corner of the
  // picture, Half from its centre.
  const double Half = Marker.width() / 2.0;
  const auto Corner = [Half](double At) { return qRound(At - Half); };

  // How many markers stand at each pixel, column by column, up to 255 (markers outside the area
  // by more than their size show nothing of themselves).
  const QRect Area = keyAxis()->axisRect()->rect();
  const int Margin = 2 * Marker.width();
  const int Left = Area.left() - Margin, Top = Area.top() - Margin;
  const int Columns = Area.width() + 2 * Margin + 1, Rows = Area.height() + 2 * Margin + 1;
  std::vector<std::uint8_t> Count(static_cast<std::size_t>(Columns) * Rows, 0);
  EachPoint([&](double X, double Y) {
    if (!std::isfinite(X) || !std::isfinite(Y)) return;
    const int Column = Corner(X) - Left, Row = Corner(Y) - Top;
    if (Column < 0 || Column >= Columns || Row < 0 || Row >= Rows) return;
    std::uint8_t& Cell = Count[static_cast<std::size_t>(Column) * Rows + Row];
    if (Cell < 255) ++Cell;
  });

  // Every run of markers one pixel apart: a stroke, or a dot for a marker alone; each by the
  // centres of its markers, with how many stand at its ends.
  struct TRun {
    QLineF Line;
    int First, Last;
  };
  std::vector<TRun> Runs;
  for (int Column = 0; Column < Columns; ++Column) {
    const std::uint8_t* Cells = Count.data() + static_cast<std::size_t>(Column) * Rows;
    const double X = Left + Column + Half;
    for (int Row = 0; Row < Rows; ++Row) {
      // Eight empty pixels at a time: most of a column is empty.
      std::uint64_t Eight = 0;
      if (Row % 8 == 0 && Row + 8 <= Rows) {
        std::memcpy(&Eight, Cells + Row, 8);
        if (Eight == 0) {
          Row += 7;
          continue;
        }
      }
      if (Cells[Row] == 0) continue;
      int Last = Row;
      while (Last + 1 < Rows && Cells[Last + 1] != 0) ++Last;
      Runs.push_back({QLineF(X, Top + Row + Half, X, Top + Last + Half), Cells[Row], Cells[Last]});
      Row = Last;
    }
  }
  applyScattersAntialiasingHint(Painter);
  if (Painter->modes().testFlag(QCPPainter::pmVectorized)) {
    // A PDF or SVG drawing holds the strokes as they are, and a marker alone as a point.
    QVector<QLineF> Strokes;
    QVector<QPointF> Dots;
    for (const TRun& Run : Runs) {
      if (Run.Line.y2() > Run.Line.y1())
        Strokes.append(Run.Line);
      else
        Dots.append(Run.Line.p1());
    }
    Painter->setPen(QPen(MarkerColour, RoundDiameter, Qt::SolidLine, Qt::RoundCap));
    Painter->setBrush(Qt::NoBrush);
    Painter->drawLines(Strokes);
    Painter->drawPoints(Dots);
    return;
  }
  // On pixels a stroke is its body, filled, and a marker at each end: the same shape, drawn for
  // a fraction of what round caps cost. The markers that stand together at an end darken its
  // smoothed edge: it is stamped as often, up to three times.
  const auto Stamp = [&](QPointF At, int Markers) {
    for (int Time = 0; Time < std::min(Markers, 3); ++Time)
      Painter->drawPixmap(QPointF(At.x() - Half, At.y() - Half), Marker);
  };
  // Markers a pixel apart leave their union a little narrower between them than at their
  // centres: the body takes the mean of the two widths.
  const double Radius = RoundDiameter / 2;
  const double Body = Radius + std::sqrt(std::max(0.0, Radius * Radius - 0.25));
  for (const TRun& Run : Runs) {
    const QLineF& Line = Run.Line;
    if (Line.y2() > Line.y1())
      Painter->fillRect(QRectF(Line.x1() - Body / 2, Line.y1(), Body, Line.y2() - Line.y1()),
                        MarkerColour);
    Stamp(Line.p1(), Run.First);
    if (Line.y2() > Line.y1()) Stamp(Line.p2(), Run.Last);
  }
}

}  // namespace nocturo::charts
