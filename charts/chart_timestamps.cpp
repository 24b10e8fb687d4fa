/*
 * Draws the timestamp check's chart. Each interval between frames becomes a marker in one of four
 * series (regular, jitter, dropped or bad stamp), and unreadable frames are marked along the frame
 * axis. A histogram of the intervals and level lines at the exposure and its limits are also
 * drawn. DrawTimestamps builds the panel and has DrawIntervals sort and draw the markers. It then
 * sets the ranges from the data and the levels, attaches a frame-to-time clock when times exist,
 * and adds notes when nothing, or not everything, could be drawn. FramesLost supplies the
 * lost-frame count named in the dropped series' legend.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "charts/chart_checks.h"
#include "charts/chart_clock.h"
#include "charts/chart_graph.h"
#include "charts/chart_marks.h"
#include "charts/chart_panels.h"
#include "charts/chart_parts.h"
#include "checks/timestamps/frames_lost.h"

namespace nocturo::charts {

namespace {

// The series of an interval: its label's, or the bad stamps' for a step of 0 ms or less.
enum TIntervalSeries { kRegular, kJitter, kDropped, kBadStamp, kSeriesCount };

// IsBadStamp is checked before the label, so a bad step lands in kBadStamp whatever its label
// says.
TIntervalSeries SeriesOf(TCtsFigureLabel Label, double DeltaMs) {
  if (IsBadStamp(DeltaMs)) return kBadStamp;
  switch (Label) {
    case TCtsFigureLabel::Jitter:
      return kJitter;
    case TCtsFigureLabel::Dropped:
      return kDropped;
    case TCtsFigureLabel::None:
      break;
  }
  // Label None falls through to the regular series.
  return kRegular;
}

// The intervals as markers, one series for each label and one for the bad stamps; returns how
// many could not be drawn.
std::size_t DrawIntervals(TChartCanvas& Canvas, QCPAxisRect* Rect, const TCtsFigure& Figure,
                          std::size_t Count) {
  // The first pass counts each series, so the second can reserve exactly that many points before
  // adding them.
  TSeries BySeries[kSeriesCount];
  std::size_t Counts[kSeriesCount] = {};
  // Count is the caller's minimum of the three vectors' sizes, so each index is within all of
  // them.
  for (std::size_t Index = 0; Index < Count; ++Index)
    ++Counts[SeriesOf(Figure.Labels[Index], Figure.DeltaMs[Index])];
  for (int Series = 0; Series < kSeriesCount; ++Series) BySeries[Series].Reserve(Counts[Series]);
  for (std::size_t Index = 0; Index < Count; ++Index)
    BySeries[SeriesOf(Figure.Labels[Index], Figure.DeltaMs[Index])].Add(Figure.Frames[Index],
                                                                        Figure.DeltaMs[Index]);
  struct TStyle {
    QString Name;
    const char* Readout;
    QCPScatterStyle::ScatterShape Shape;
    QColor Colour;
    double Size;
  };
  // Computed once, for the dropped series' legend name.
  const std::size_t Lost = FramesLost(Figure);
  // Indexed by TIntervalSeries, so the entries must stay in the enum's order.
  const TStyle Styles[kSeriesCount] = {
      {QStringLiteral("Regular"), "ΔTime", QCPScatterStyle::ssDisc, kBlue, 3},
      {QStringLiteral("Jitter"), "ΔTime, Jitter", QCPScatterStyle::ssCircle, kOrange, 6},
      {QStringLiteral("Dropped"), "ΔTime, Dropped", QCPScatterStyle::ssTriangle, kVermilion, 8},
      {QStringLiteral("Bad stamp"), "ΔTime, bad stamp", QCPScatterStyle::ssCrossSquare, kPurple,
       8}};
  std::size_t NotFinite = 0;
  for (int Series = 0; Series < kSeriesCount; ++Series) {
    const TStyle& Style = Styles[Series];
    const TSeries& Points = BySeries[Series];
    // The bad stamps are named only where there are some.
    if (Series == kBadStamp && Points.Empty()) continue;
    QString Name = QStringLiteral("%1, %2").arg(Style.Name, CountText(Points.Size()));
    // The lost count is shown even for an empty dropped series when FramesLost reports some, for
    // example from the figure's own count.
    if (Series == kDropped && (!Points.Empty() || Lost > 0))
      Name += QStringLiteral(" (%1 lost)").arg(FramesText(Lost));
    QCPGraph* Graph = Canvas.AddGraph(Rect, Name, QString::fromUtf8(Style.Readout), Points);
    SetScatter(Graph, Style.Shape, Style.Colour, Style.Size);
    // Summed only over the series actually added; a skipped empty bad-stamp series contributes
    // nothing.
    NotFinite += Points.NotFinite;
  }
  return NotFinite;
}

// The exposure, with the band of intervals within 5 ms of it, and the limits of a dropped frame.
void AddLevels(TLevelLines& Levels, double Exposure) {
  // Shades Exposure ± 5 ms: at 40 ms, from 35 to 45 ms.
  Levels.AddBand(Exposure - 5, Exposure + 5, Tint(kGreen, 40));
  Levels.AddLevel(Exposure, QStringLiteral("Exposure %1 ms").arg(Value1(Exposure)),
                  LinePen(kBlack, 1.6));
  Levels.AddLevel(Exposure + 5, QStringLiteral("Jitter above %1 ms").arg(Value1(Exposure + 5)),
                  LinePen(kGreen, 1.2, Qt::DashLine));
  Levels.AddLevel(Exposure - 5, QStringLiteral("Jitter below %1 ms").arg(Value1(Exposure - 5)),
                  LinePen(kGreen, 1.2, Qt::DashLine));
  // Twice the exposure: at 40 ms, the dropped line sits at 80 ms.
  Levels.AddLevel(2 * Exposure, QStringLiteral("Dropped from %1 ms").arg(Value1(2 * Exposure)),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
  Levels.AddLevel(0, QStringLiteral("Bad stamps at 0 ms and below"),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
}

}  // namespace

// The figure's own count is used when it is finite and not negative; a NaN or negative value falls
// back to summing FramesLostInInterval over every interval labelled Dropped.
std::size_t FramesLost(const TCtsFigure& Figure) {
  if (std::isfinite(Figure.FramesLost) && Figure.FramesLost >= 0)
    return static_cast<std::size_t>(Figure.FramesLost);
  // Bounded by the shorter of DeltaMs and Labels, so mismatched lengths never index past either
  // vector.
  const std::size_t Count = std::min(Figure.DeltaMs.size(), Figure.Labels.size());
  std::size_t Lost = 0;
  for (std::size_t Index = 0; Index < Count; ++Index)
    if (Figure.Labels[Index] == TCtsFigureLabel::Dropped)
      Lost += FramesLostInInterval(Figure.ExposureMs, Figure.DeltaMs[Index]);
  return Lost;
}

void DrawTimestamps(TChartCanvas& Canvas, const TCtsFigure& Figure) {
  TValuesPanel Panel(Canvas, {.ValueLabel = QStringLiteral("ΔTime (ms)"),
                              .ValueUnit = QStringLiteral("ms"),
                              .CountLabel = QStringLiteral("Intervals"),
                              .HistogramName = QStringLiteral("Intervals"),
                              .ReadoutName = QStringLiteral("ΔTime")});
  QCPAxisRect* Main = Panel.Values();

  // Entries beyond the shortest of the three vectors are not drawn.
  const std::size_t Count =
      std::min({Figure.Frames.size(), Figure.DeltaMs.size(), Figure.Labels.size()});
  const std::size_t NotFinite = DrawIntervals(Canvas, Main, Figure, Count);
  std::vector<double> Unreadable;
  // Non-finite frames are dropped, and the rest are sorted before MarkFrames receives them.
  for (const double Frame : Figure.UnreadableFrames)
    if (std::isfinite(Frame)) Unreadable.push_back(Frame);
  std::sort(Unreadable.begin(), Unreadable.end());
  Panel.MarkFrames(QStringLiteral("Unreadable time"), Unreadable);

  const double Exposure = Figure.ExposureMs;
  TSpan Values;
  Values.AddAll(Figure.DeltaMs);
  // The level values join the value range, so each level line stays in view even when no interval
  // reaches it.
  if (std::isfinite(Exposure))
    for (double Level : {0.0, Exposure - 5, Exposure + 5, 2 * Exposure}) Values.Add(Level);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  Frames.AddAll(Unreadable);
  TSpan Intervals;
  Intervals.AddAll(Figure.DeltaMs);
  // Frames are padded by 1% and values by 5%; the bins span the intervals' own low and high
  // values, without the levels.
  Panel.DrawHistogram(Figure.DeltaMs, Frames.Padded(0.01), Values.Padded(0.05),
                      MillisecondBins(Intervals.Low, Intervals.High));
  // The clock pairs each frame with its time and is only set when the figure has times.
  if (!Figure.Times.empty())
    Canvas.SetClock(Main, std::make_shared<const TKeyClock>(Figure.Frames, Figure.Times));
  if (std::isfinite(Exposure))
    for (TLevelLines* Levels : Panel.AddLevelLines()) AddLevels(*Levels, Exposure);
  Canvas.AddLegend(Main);

  // Count less the points that could not be drawn; zero of either gives the "No interval" note.
  const std::size_t Drawn = Count - NotFinite;
  if (Count == 0 || Drawn == 0) Canvas.AddNote(Main, QStringLiteral("No interval to draw"));
  // With no intervals at all but unreadable frames, a second note says why.
  if (Count == 0 && !Unreadable.empty())
    Canvas.AddNote(Main, QStringLiteral("No time could be read"));
  if (NotFinite > 0) Canvas.AddNote(Main, NotFiniteNote(NotFinite));
}

}  // namespace nocturo::charts
