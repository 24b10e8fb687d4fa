/*
 * Marks drawn onto one axis rect of a QCustomPlot: level lines with bands and labels, and ticks at
 * keys. Both are unselectable items clipped to their rect. Each redraw turns values into pixels
 * from the axes' current ranges. TLevelLines fills bands first, then draws lines and collects the
 * labelled ones, which DrawLabels spreads apart. TKeyMarks searches its sorted keys for those in
 * view.
 */
#include "charts/chart_marks.h"

#include <algorithm>
#include <cmath>

namespace nocturo::charts {

namespace {

constexpr double kLabelMargin = 4;

}  // namespace

TLevelLines::TLevelLines(QCustomPlot* Plot, QCPAxisRect* Rect, bool Labelled)
    : QCPAbstractItem(Plot), Rect(Rect), Labelled(Labelled) {
  setClipAxisRect(Rect);
  setClipToAxisRect(true);
  setSelectable(false);
}

void TLevelLines::AddLevel(double Value, const QString& Label, const QPen& Pen) {
  // A value that is not finite is dropped without notice, as is a band with an end that is not
  // finite.
  if (std::isfinite(Value)) Levels.push_back({Value, Label, Pen});
}

void TLevelLines::AddBand(double Low, double High, const QBrush& Brush) {
  if (std::isfinite(Low) && std::isfinite(High)) Bands.push_back({Low, High, Brush});
}

void TLevelLines::draw(QCPPainter* Painter) {
  const QCPAxis* Axis = Rect->axis(QCPAxis::atLeft);
  const QRectF Area = Rect->rect();
  for (const TBand& Band : Bands) {
    // Clamping keeps a band that runs beyond the view filled only up to the area's edge.
    const double Y1 = std::clamp(Axis->coordToPixel(Band.High), Area.top(), Area.bottom());
    const double Y2 = std::clamp(Axis->coordToPixel(Band.Low), Area.top(), Area.bottom());
    Painter->fillRect(QRectF(Area.left(), Y1, Area.width(), Y2 - Y1), Band.Brush);
  }
  std::vector<std::pair<double, const TLevel*>> Shown;
  // Without a ChartScale property the value read is 0, so pens keep their widths; a scale of 2
  // doubles them.
  const double Scale = std::max(1.0, mParentPlot->property("ChartScale").toDouble());
  for (const TLevel& Level : Levels) {
    const double Y = Axis->coordToPixel(Level.Value);
    // A level out of view draws neither its line nor its label.
    if (Y < Area.top() || Y > Area.bottom()) continue;
    QPen Pen = Level.Pen;
    Pen.setWidthF(Pen.widthF() * Scale);
    Painter->setPen(Pen);
    Painter->drawLine(QLineF(Area.left(), Y, Area.right(), Y));
    if (Labelled && !Level.Label.isEmpty()) Shown.emplace_back(Y, &Level);
  }
  DrawLabels(Painter, std::move(Shown));
}

// Labels stand at the right end of their lines; when lines lie closer than a text line the labels
// are spread downwards, and back up from the bottom edge, so every value stays readable.
void TLevelLines::DrawLabels(QCPPainter* Painter,
                             std::vector<std::pair<double, const TLevel*>> Shown) {
  if (Shown.empty()) return;
  const QRectF Area = Rect->rect();
  Painter->setFont(mParentPlot->font());
  const QFontMetricsF Metrics(Painter->font());
  const double Height = Metrics.height() + 2;
  std::sort(Shown.begin(), Shown.end(),
            [](const auto& A, const auto& B) { return A.first < B.first; });
  // The downward pass: with a text height of 16 and lines at y = 100, 105 and 300, the labels
  // stand at 100, 116 and 300.
  for (std::size_t I = 1; I < Shown.size(); ++I)
    Shown[I].first = std::max(Shown[I].first, Shown[I - 1].first + Height);
  // The upward pass from the bottom edge: with the bottom at 400, a label at 395 moves to 392, and
  // the one above may then stand no lower than 376.
  double Limit = Area.bottom() - Height / 2;
  for (auto It = Shown.rbegin(); It != Shown.rend(); ++It) {
    It->first = std::min(It->first, Limit);
    Limit = It->first - Height;
  }
  for (const auto& [Y, Level] : Shown) {
    const double Width = Metrics.horizontalAdvance(Level->Label) + 6;
    // Each box is right-aligned 4 pixels inside the area, with its text centred on the label's y.
    const QRectF Box(Area.right() - kLabelMargin - Width, Y - Height / 2, Width, Height);
    Painter->setPen(QPen(Level->Pen.color(), 1));
    Painter->setBrush(QColor(255, 255, 255, 225));
    Painter->drawRect(Box);
    Painter->setPen(Level->Pen.color().darker(150));
    Painter->drawText(Box, Qt::AlignCenter, Level->Label);
  }
}

TKeyMarks::TKeyMarks(QCustomPlot* Plot, QCPAxisRect* Rect, std::vector<double> Keys,
                     const QPen& Pen)
    : QCPAbstractItem(Plot), Rect(Rect), Keys(std::move(Keys)), Pen(Pen) {
  setClipAxisRect(Rect);
  setClipToAxisRect(true);
  setSelectable(false);
}

void TKeyMarks::draw(QCPPainter* Painter) {
  const QCPAxis* Axis = Rect->axis(QCPAxis::atBottom);
  const QRectF Area = Rect->rect();
  const QCPRange Range = Axis->range();
  // Ticks are one twenty-fifth of the area's height, and never shorter than 6 pixels.
  const double Length = std::max(6.0, Area.height() / 25);
  Painter->setPen(Pen);
  // One tick a pixel column is enough, whatever the number of marks in view.
  double LastX = -1e9;
  // lower_bound relies on the keys being sorted, and the loop ends at the first key past the view.
  for (auto It = std::lower_bound(Keys.begin(), Keys.end(), Range.lower);
       It != Keys.end() && *It <= Range.upper; ++It) {
    const double X = std::round(Axis->coordToPixel(*It));
    // Rounding to whole pixels lets successive marks in the same column be drawn only once.
    if (X == LastX) continue;
    LastX = X;
    Painter->drawLine(QLineF(X, Area.bottom(), X, Area.bottom() - Length));
  }
}

}  // namespace nocturo::charts
