/*
 * Lays out a values area with a histogram column beside it and keeps the two on one value axis.
 * The constructor places the values area in the canvas's body and puts the histogram into column 1
 * of that area's own grid. DrawHistogram sets both areas' ranges, bins and draws the bars, and
 * connects the two value axes in both directions. AddLevelLines gives one level-line set per area,
 * to be filled with the same levels.
 */
#include "charts/chart_panels.h"

#include <cmath>

#include "charts/chart_clock.h"
#include "charts/chart_marks.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

TValuesPanel::TValuesPanel(TChartCanvas& Canvas, const TValuesPanelLabels& Labels)
    : Canvas(Canvas), Labels(Labels) {
  Main = Canvas.AddArea(Canvas.Body(), 0, 0,
                        {.KeyLabel = QStringLiteral("Frame"),
                         .ValueLabel = Labels.ValueLabel,
                         .ValueUnit = Labels.ValueUnit,
                         .AlongRecording = true});
  // The histogram shares the values' cell, a narrow column at its right.
  auto* Cell = static_cast<QCPLayoutGrid*>(Main->layout());
  // The histogram does not take its own cell, and the wheel zooms its values, the shared axis.
  Histogram = Canvas.AddArea(
      Cell, 1, 1, {.KeyLabel = Labels.CountLabel, .OwnCell = false, .WheelZoomsValues = true});
  // A 4:1 stretch gives the histogram a fifth of the cell's width.
  Cell->setColumnStretchFactor(0, 4);
  Cell->setColumnStretchFactor(1, 1);
}

void TValuesPanel::MarkFrames(const QString& Name, const std::vector<double>& Frames) {
  // With no frames there is neither a legend entry nor marks.
  if (Frames.empty()) return;
  const QPen MarkPen(kPurple, 2);
  AddLegendEntry(Main, QStringLiteral("%1, %2").arg(Name, CountText(Frames.size())), MarkPen);
  new TKeyMarks(&Canvas.Plot(), Main, Frames, MarkPen);
}

void TValuesPanel::DrawHistogram(const std::vector<double>& Values, QCPRange FrameRange,
                                 QCPRange ValueRange, std::optional<THistogramBins> Bins) {
  Canvas.SetRanges(Main, FrameRange, ValueRange);
  if (!Bins) {
    std::size_t Finite = 0;
    for (const double Value : Values) Finite += std::isfinite(Value);
    // Default bins are based on the finite values only: 400 finite values give 20 bins across
    // ValueRange.
    Bins = SpreadBins(Finite, ValueRange);
  }
  QCPBars* Bars = AddHistogram(Histogram, Values, *Bins, Labels.HistogramName, kSkyBlue);
  if (Bars) Canvas.AddReadout(Histogram, Bars, Labels.ReadoutName);
  // The count axis runs to 8% above the highest bar. MaxCount is at least 1, so without bars the
  // range is 0 to 1.08.
  Canvas.SetRanges(Histogram, {0, MaxCount(Bars) * 1.08}, ValueRange);
  QCPAxis* Counts = Histogram->axis(QCPAxis::atBottom);
  Counts->setTicker(QSharedPointer<QCPAxisTicker>(new TCountTicker));
  Histogram->axis(QCPAxis::atLeft)->setTickLabels(false);
  Histogram->setRangeDrag(Qt::Vertical);
  // The two areas show the same values, whichever of them is zoomed or moved.
  QCPAxis* MainValues = Main->axis(QCPAxis::atLeft);
  QCPAxis* BarValues = Histogram->axis(QCPAxis::atLeft);
  QObject::connect(MainValues, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), BarValues,
                   qOverload<const QCPRange&>(&QCPAxis::setRange));
  QObject::connect(BarValues, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), MainValues,
                   qOverload<const QCPRange&>(&QCPAxis::setRange));
}

std::array<TLevelLines*, 2> TValuesPanel::AddLevelLines() {
  return {new TLevelLines(&Canvas.Plot(), Main, true),
          new TLevelLines(&Canvas.Plot(), Histogram, false)};
}

}  // namespace nocturo::charts
