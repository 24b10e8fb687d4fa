/*
 * Small helpers shared by the charts: pens with flat caps, alpha tints, texts for counts and
 * levels, markers-only graphs, legend entries for marks drawn by items, and histogram binning.
 * SpreadBins and MillisecondBins choose bins, AddHistogram fills them as horizontal bars, and
 * MaxCount sizes the count axis from those bars.
 */
#include "charts/chart_parts.h"

#include <QLocale>

#include "charts/chart_graph.h"

namespace nocturo::charts {

namespace {

// Caps the number of bins SpreadBins chooses.
constexpr int kMaxBins = 100;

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
  QLocale Locale = QLocale::c();
  Locale.setNumberOptions({});  // the C locale leaves the separators out by default
  return Locale.toString(static_cast<qulonglong>(Value));
}

QString FramesText(std::size_t Count) {
  return Count == 1 ? QStringLiteral("1 frame") : CountText(Count) + QStringLiteral(" frames");
}

QString NotFiniteNote(std::size_t Count) {
  return Count == 1 ? QStringLiteral("1 value is not a finite number and is not drawn")
                    : QStringLiteral("%1 values are not finite numbers and are not drawn")
                          .arg(CountText(Count));
}

void SetScatter(QCPGraph* Graph, QCPScatterStyle::ScatterShape Shape, const QColor& Colour,
                double Size) {
  // A TChartGraph sets its own marker; a plain graph loses its line and gets the marker directly.
  if (auto* Chart = qobject_cast<TChartGraph*>(Graph)) return Chart->SetMarker(Shape, Colour, Size);
  Graph->setLineStyle(QCPGraph::lsNone);
  Graph->setScatterStyle(QCPScatterStyle(Shape, QPen(Colour, 1.2), QBrush(Colour), Size));
}

void AddLegendEntry(QCPAxisRect* Rect, const QString& Name, const QPen& Pen) {
  // The graph holds no data; it exists only to appear in the legend with Pen.
  auto* Graph = new QCPGraph(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
  Graph->setName(Name);
  Graph->setPen(Pen);
}

THistogramBins SpreadBins(std::size_t Finite, QCPRange Range) {
  // Example: 400 finite values give 20 bins, none gives 1 after the clamp, and 50,000 gives 224,
  // capped to 100.
  const int Count =
      std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Finite)))), 1, kMaxBins);
  return {Range.lower, Range.size() / Count, Count};
}

THistogramBins MillisecondBins(double Low, double High) {
  // A non-finite or reversed span returns the default single bin of width 1 at 0.
  if (!std::isfinite(Low) || !std::isfinite(High) || High < Low) return {};
  // 1, 2, 5, 10, 20, 50, ... ms: the least that keeps the bins within their number.
  double Width = 1;
  // Widths run 2, 5, 10, 20, 50, 100. From 0 to 1000 ms: 1001 bins at 1 ms and 501 at 2 ms exceed
  // 400, and 201 at 5 ms fits.
  for (int Step = 0; (High - Low) / Width + 1 > kMaxMillisecondBins; ++Step)
    Width *= Step % 3 == 1 ? 2.5 : 2;
  // First and Last are the nearest multiples of Width, so bins are centred on them. With Low 3,
  // High 1000 and Width 5, this gives First 1 and Last 200: an origin of 2.5 and 200 bins.
  const double First = std::floor(Low / Width + 0.5);
  const double Last = std::floor(High / Width + 0.5);
  return {(First - 0.5) * Width, Width, static_cast<int>(Last - First) + 1};
}

QCPBars* AddHistogram(QCPAxisRect* Rect, const std::vector<double>& Values,
                      const THistogramBins& Bins, const QString& Name, const QColor& Colour) {
  // A count below 1 gives no histogram.
  if (Bins.Count < 1) return nullptr;
  QVector<double> Counts(Bins.Count, 0.0);
  const double PerWidth = 1 / Bins.Width;
  const double Last = Bins.Count - 1.0;
  std::size_t Finite = 0;
  for (const double Value : Values) {
    if (!std::isfinite(Value)) continue;
    ++Finite;
    // Clamped before it is cut to a whole number, which then rounds towards the lower bin.
    Counts[static_cast<int>(std::clamp((Value - Bins.Origin) * PerWidth, 0.0, Last))] += 1;
  }
  // With no finite value there are no bars, and DrawHistogram then adds no read-out.
  if (Finite == 0) return nullptr;
  QVector<double> Centres(Bins.Count);
  for (int Bin = 0; Bin < Bins.Count; ++Bin) Centres[Bin] = Bins.Origin + (Bin + 0.5) * Bins.Width;
  // The values go on the left axis and the counts along the bottom, which makes the bars
  // horizontal.
  auto* Bars = new QCPBars(Rect->axis(QCPAxis::atLeft), Rect->axis(QCPAxis::atBottom));
  Bars->setName(Name);
  Bars->setWidth(Bins.Width);
  Bars->setPen(Qt::NoPen);
  Bars->setBrush(Tint(Colour, 170));
  // Centres ascend, so the data is passed as already sorted.
  Bars->setData(Centres, Counts, true);
  return Bars;
}

double MaxCount(const QCPBars* Bars) {
  // Starts at 1 so that the count axis never gets a zero-width range.
  double Max = 1;
  if (Bars)
    for (auto It = Bars->data()->constBegin(); It != Bars->data()->constEnd(); ++It)
      Max = std::max(Max, It->value);
  return Max;
}

}  // namespace nocturo::charts
