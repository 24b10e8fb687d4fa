#include <algorithm>
#include <cmath>

#include "charts/chart_checks.h"
#include "charts/chart_marks.h"
#include "charts/chart_panels.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

namespace {

// The intervals as markers, one series for each label; returns how many could not be drawn.
std::size_t DrawIntervals(TChartCanvas& Canvas, QCPAxisRect* Rect, const TCtsFigure& Figure,
                          std::size_t Count) {
  TSeries ByLabel[3];
  for (std::size_t Index = 0; Index < Count; ++Index)
    ByLabel[static_cast<int>(Figure.Labels[Index])].Add(Figure.Frames[Index],
                                                        Figure.DeltaMs[Index]);
  struct TStyle {
    const char* Name;
    const char* Readout;
    QCPScatterStyle::ScatterShape Shape;
    QColor Colour;
    double Size;
  };
  const TStyle Styles[3] = {
      {"No label", "ΔTime", QCPScatterStyle::ssDisc, kBlue, 3},
      {"Jitter", "ΔTime, Jitter", QCPScatterStyle::ssCircle, kOrange, 6},
      {"Dropped", "ΔTime, Dropped", QCPScatterStyle::ssTriangle, kVermilion, 8}};
  std::size_t NotFinite = 0;
  for (int Label = 0; Label < 3; ++Label) {
    const TStyle& Style = Styles[Label];
    QCPGraph* Graph = Canvas.AddGraph(
        Rect, QStringLiteral("%1, %2").arg(Style.Name, CountText(ByLabel[Label].Keys.size())),
        Style.Readout, ByLabel[Label]);
    SetScatter(Graph, Style.Shape, Style.Colour, Style.Size);
    NotFinite += ByLabel[Label].NotFinite;
  }
  return NotFinite;
}

// The exposure, with the band of intervals within 5 ms of it, and the limits of a dropped frame.
void AddLevels(TLevelLines& Levels, double Exposure) {
  Levels.AddBand(Exposure - 5, Exposure + 5, Tint(kGreen, 40));
  Levels.AddLevel(Exposure, QStringLiteral("Exposure %1 ms").arg(Value1(Exposure)),
                  LinePen(kBlack, 1.6));
  Levels.AddLevel(Exposure + 5, QStringLiteral("Jitter above %1 ms").arg(Value1(Exposure + 5)),
                  LinePen(kGreen, 1.2, Qt::DashLine));
  Levels.AddLevel(Exposure - 5, QStringLiteral("Jitter below %1 ms").arg(Value1(Exposure - 5)),
                  LinePen(kGreen, 1.2, Qt::DashLine));
  Levels.AddLevel(2 * Exposure, QStringLiteral("Dropped from %1 ms").arg(Value1(2 * Exposure)),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
  Levels.AddLevel(0, QStringLiteral("Dropped at 0 ms and below"),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
}

}  // namespace

void DrawTimestamps(TChartCanvas& Canvas, const TCtsFigure& Figure) {
  TValuesPanel Panel(Canvas, {.ValueLabel = QStringLiteral("ΔTime (ms)"),
                              .ValueUnit = QStringLiteral("ms"),
                              .CountLabel = QStringLiteral("Intervals"),
                              .HistogramName = QStringLiteral("Intervals"),
                              .ReadoutName = QStringLiteral("ΔTime")});
  QCPAxisRect* Main = Panel.Values();

  const std::size_t Count =
      std::min({Figure.Frames.size(), Figure.DeltaMs.size(), Figure.Labels.size()});
  const std::size_t NotFinite = DrawIntervals(Canvas, Main, Figure, Count);
  std::vector<double> Unreadable;
  for (const double Frame : Figure.UnreadableFrames)
    if (std::isfinite(Frame)) Unreadable.push_back(Frame);
  std::sort(Unreadable.begin(), Unreadable.end());
  Panel.MarkFrames(QStringLiteral("Unreadable time"), Unreadable);

  const double Exposure = Figure.ExposureMs;
  TSpan Values;
  Values.AddAll(Figure.DeltaMs);
  if (std::isfinite(Exposure))
    for (double Level : {0.0, Exposure - 5, Exposure + 5, 2 * Exposure}) Values.Add(Level);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  Frames.AddAll(Unreadable);
  Panel.DrawHistogram(Figure.DeltaMs, Frames.Padded(0.01), Values.Padded(0.05));
  if (std::isfinite(Exposure))
    for (TLevelLines* Levels : Panel.AddLevelLines()) AddLevels(*Levels, Exposure);
  Canvas.AddLegend(Main);

  const std::size_t Drawn = Count - NotFinite;
  if (Count == 0 || Drawn == 0) Canvas.AddNote(Main, QStringLiteral("No interval to draw"));
  if (Count == 0 && !Unreadable.empty())
    Canvas.AddNote(Main, QStringLiteral("No time could be read"));
  if (NotFinite > 0) Canvas.AddNote(Main, NotFiniteNote(NotFinite));
}

}  // namespace nocturo::charts
