#pragma once

#include <qcustomplot.h>

#include <QColor>

namespace nocturo::charts {

// A graph of a chart. Two things set it apart from QCustomPlot's:
//
// - A line shows its points as markers once few enough of them are in view to be told apart.
// - Round markers drawn by the thousand are drawn as their envelope: in each pixel column, one
//   stroke of the marker's width and round ends over every run of markers that touch, straight
//   from every point in view. The markers of a dense series overlap, so the picture is that of
//   the series marker by marker (QCustomPlot's own sampling leaves some out), at a fraction of
//   the drawing, and of the size of a PDF or an SVG drawing.
class TChartGraph : public QCPGraph {
  Q_OBJECT

 public:
  TChartGraph(QCPAxis* KeyAxis, QCPAxis* ValueAxis) : QCPGraph(KeyAxis, ValueAxis) {}

  // A line's markers when few points are in view; ssNone: never.
  void SetZoomMarker(const QCPScatterStyle& Style);
  // Markers of Shape, Colour and Size (brush and a pen of 1.2 pixels), at the graph's scale.
  void SetMarker(QCPScatterStyle::ScatterShape Shape, const QColor& Colour, double Size);
  // Markers at Scale times the sizes they were given, so that a large picture does not show them
  // as specks. (Lines keep their width: a wider line of a million points draws many times
  // slower.)
  void SetScale(double Scale);
  // Whether dense round markers may be drawn as their envelope (on by default).
  void SetEnvelopeAllowed(bool Allowed) { EnvelopeAllowed = Allowed; }
  // The number of points in view.
  int PointsInView() const;

  // A line shows markers when at most this many of its points are in view.
  static constexpr int kMarkersInView = 300;
  // The envelope stands in for this many markers and more.
  static constexpr int kEnvelopeFrom = 2000;

 protected:
  void draw(QCPPainter* Painter) override;
  void drawScatterPlot(QCPPainter* Painter, const QVector<QPointF>& Scatters,
                       const QCPScatterStyle& Style) const override;

 private:
  bool DrawnAsEnvelope(QCPPainter* Painter) const;
  // The envelope of the markers at the pixels EachPoint gives: it calls its argument with each.
  template <typename TEachPoint>
  void DrawEnvelope(QCPPainter* Painter, const TEachPoint& EachPoint) const;

  QCPScatterStyle ZoomMarker;
  double ZoomMarkerSize = 0;
  QCPScatterStyle::ScatterShape MarkerShape = QCPScatterStyle::ssNone;
  double MarkerSize = 0;  // as given
  double GraphScale = 1;
  bool EnvelopeAllowed = true;
  double RoundDiameter = 0;  // of round markers with their outline; 0 for other shapes
  QColor MarkerColour;
};

}  // namespace nocturo::charts
