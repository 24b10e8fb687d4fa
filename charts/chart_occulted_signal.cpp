#include <algorithm>
#include <cmath>

#include "charts/chart_checks.h"
#include "charts/chart_marks.h"
#include "charts/chart_panels.h"
#include "charts/chart_parts.h"

namespace nocturo::charts {

namespace {

// The mean, the 2σ and 3σ thresholds and the occulted level.
void AddLevels(TLevelLines& Levels, const TCosFigure& Figure) {
  const QString Drop = std::isfinite(Figure.MagDrop)
                           ? QStringLiteral(" (drop %1 mag)").arg(Figure.MagDrop, 0, 'g', 4)
                           : QString();
  Levels.AddLevel(Figure.Mean, QStringLiteral("Mean %1").arg(Value1(Figure.Mean)),
                  LinePen(kBlack, 1.6));
  Levels.AddLevel(Figure.Threshold2Sigma,
                  QStringLiteral("2σ threshold %1").arg(Value1(Figure.Threshold2Sigma)),
                  LinePen(kOrange, 1.6, Qt::DashLine));
  Levels.AddLevel(Figure.Threshold3Sigma,
                  QStringLiteral("3σ threshold %1").arg(Value1(Figure.Threshold3Sigma)),
                  LinePen(kVermilion, 1.6, Qt::DashDotLine));
  Levels.AddLevel(Figure.Occulted,
                  QStringLiteral("Occulted %1%2").arg(Value1(Figure.Occulted), Drop),
                  LinePen(kPurple, 2.2, Qt::DotLine));
}

}  // namespace

void DrawOccultedSignal(TChartCanvas& Canvas, const TCosFigure& Figure) {
  TValuesPanel Panel(Canvas, {.ValueLabel = QStringLiteral("Signal − background (ADU)"),
                              .ValueUnit = QStringLiteral("ADU"),
                              .CountLabel = QStringLiteral("Frames"),
                              .HistogramName = QStringLiteral("Frames by value"),
                              .ReadoutName = QStringLiteral("signal − background")});
  QCPAxisRect* Main = Panel.Values();

  const std::size_t Rows = std::min(Figure.Frames.size(), Figure.Values.size());
  TSeries Signal;
  Signal.Reserve(Rows);
  std::vector<double> SetAside;
  std::size_t Kept = 0;
  for (std::size_t Row = 0; Row < Rows; ++Row) {
    Signal.Add(Figure.Frames[Row], Figure.Values[Row]);
    if (std::isnan(Figure.Values[Row]) && std::isfinite(Figure.Frames[Row]))
      SetAside.push_back(Figure.Frames[Row]);
    Kept += std::isfinite(Figure.Values[Row]);
  }
  std::sort(SetAside.begin(), SetAside.end());
  QCPGraph* Line =
      Canvas.AddGraph(Main, QStringLiteral("Signal − background, %1 frames").arg(CountText(Kept)),
                      QStringLiteral("signal − background"), Signal);
  Line->setPen(LinePen(kBlue, 1));
  Panel.MarkFrames(QStringLiteral("Rows set aside (gaps)"), SetAside);

  TSpan Values;
  Values.AddAll(Figure.Values);
  for (double Level :
       {Figure.Mean, Figure.Threshold2Sigma, Figure.Threshold3Sigma, Figure.Occulted})
    Values.Add(Level);
  TSpan Frames;
  Frames.AddAll(Figure.Frames);
  Panel.DrawHistogram(Figure.Values, Frames.Padded(0.01), Values.Padded(0.05));
  for (TLevelLines* Levels : Panel.AddLevelLines()) AddLevels(*Levels, Figure);
  Canvas.AddLegend(Main);

  if (Kept == 0) Canvas.AddNote(Main, QStringLiteral("No kept frame: no signal to draw"));
  if (Kept == 1) Canvas.AddNote(Main, QStringLiteral("One kept frame only: no spread to draw"));
  if (Signal.NotFinite > 0) Canvas.AddNote(Main, NotFiniteNote(Signal.NotFinite));
  if (Kept > 0 && !std::isfinite(Figure.Mean))
    Canvas.AddNote(Main, QStringLiteral("No levels: the run gave no statistics"));
}

}  // namespace nocturo::charts
