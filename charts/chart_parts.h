#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QPen>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace nocturo::charts {

// The Okabe–Ito colours, told apart with every common form of colour blindness; lines that share
// a plot also differ in dash pattern or marker shape.
inline const QColor kBlack(0, 0, 0);
inline const QColor kOrange(230, 159, 0);
inline const QColor kSkyBlue(86, 180, 233);
inline const QColor kGreen(0, 158, 115);
inline const QColor kBlue(0, 114, 178);
inline const QColor kVermilion(213, 94, 0);
inline const QColor kPurple(204, 121, 167);

QPen LinePen(const QColor& Colour, double Width, Qt::PenStyle Style = Qt::SolidLine);
QColor Tint(QColor Colour, int Alpha);
// A level's value in its label: one decimal.
QString Value1(double Value);
// A count with thousands separators: "12,345".
QString CountText(std::size_t Value);
// "1 frame", "12,345 frames".
QString FramesText(std::size_t Count);
// The note for values a chart could not draw.
QString NotFiniteNote(std::size_t Count);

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
  // The keys or the values of a graph's points.
  void AddKeys(const QVector<QCPGraphData>& Points) {
    for (const QCPGraphData& Point : Points) Add(Point.key);
  }
  void AddValues(const QVector<QCPGraphData>& Points) {
    for (const QCPGraphData& Point : Points) Add(Point.value);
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

// A series ready for QCustomPlot: its points in the form a graph keeps them, so a graph takes
// them without a copy; the values not finite turned into gaps.
struct TSeries {
  QVector<QCPGraphData> Points;
  std::size_t NotFinite = 0;  // infinite values (not-a-number is a gap by design)
  bool Sorted = true;         // by key

  void Reserve(std::size_t Size) { Points.reserve(static_cast<qsizetype>(Size)); }
  void Add(double Key, double Value) {
    if (!std::isfinite(Key)) {
      ++NotFinite;
      return;
    }
    if (std::isinf(Value)) {
      ++NotFinite;
      Value = std::numeric_limits<double>::quiet_NaN();
    }
    if (!Points.isEmpty() && Key < Points.constLast().key) Sorted = false;
    Points.append(QCPGraphData(Key, Value));
  }
  std::size_t Size() const { return static_cast<std::size_t>(Points.size()); }
  bool Empty() const { return Points.isEmpty(); }
};

// Draws Graph as markers only, of the given shape, colour and size.
void SetScatter(QCPGraph* Graph, QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                double Size);
// An empty graph that only gives a legend entry to marks drawn by an item.
void AddLegendEntry(QCPAxisRect* Rect, const QString& Name, const QPen& Pen);

// The bins of a histogram: Count bins of Width, the first starting at Origin.
struct THistogramBins {
  double Origin = 0;
  double Width = 1;
  int Count = 1;
};
// About the square root of Finite bins across Range, at most 100: for values of any unit.
THistogramBins SpreadBins(std::size_t Finite, QCPRange Range);
// Bins of 1 ms centred on whole milliseconds from Low to High, or of 2, 5, 10, 20, ... ms when a
// spread of more than kMaxMillisecondBins milliseconds needs them: one regular cadence is one bar.
inline constexpr int kMaxMillisecondBins = 400;
THistogramBins MillisecondBins(double Low, double High);
// A histogram of the finite values in Bins (those outside go to the nearest end), drawn as
// horizontal bars beside the values' plot; none when no value is finite.
QCPBars* AddHistogram(QCPAxisRect* Rect, const std::vector<double>& Values,
                      const THistogramBins& Bins, const QString& Name, const QColor& Colour);
// The highest bar of Bars, at least 1.
double MaxCount(const QCPBars* Bars);

}  // namespace nocturo::charts
