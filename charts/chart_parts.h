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

// Draws Graph as markers only, of the given shape, colour and size.
void SetScatter(QCPGraph* Graph, QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                double Size);
// An empty graph that only gives a legend entry to marks drawn by an item.
void AddLegendEntry(QCPAxisRect* Rect, const QString& Name, const QPen& Pen);
// A histogram of the finite values over Range, drawn as horizontal bars beside the values' plot;
// none when no value is finite.
QCPBars* AddHistogram(QCPAxisRect* Rect, const std::vector<double>& Values, QCPRange Range,
                      const QString& Name, const QColor& Colour);
// The highest bar of Bars, at least 1.
double MaxCount(const QCPBars* Bars);

}  // namespace nocturo::charts
